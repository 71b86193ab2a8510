// Draws the example shop's pictures (a photo of every product as JPEG, the shop's logo as PNG
// with transparency) and writes them as SQL that stores them in the example database, so the
// build makes them itself. The pictures follow from the product number alone: every build
// writes the same bytes.
#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int kProducts = 16;

QByteArray Encode(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality)) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", format);
        std::exit(1);
    }
    return bytes;
}

// A product "photo": a lit backdrop and a solid object whose shape and colour follow the id.
QImage ProductPhoto(int id) {
    QImage image(160, 120, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, 0, 120);
    backdrop.setColorAt(0, QColor(245, 245, 240));
    backdrop.setColorAt(1, QColor(180, 185, 195));
    p.fillRect(image.rect(), backdrop);
    const QColor colour = QColor::fromHsv((id * 67) % 360, 170, 200);
    QRadialGradient body(70, 50, 60);
    body.setColorAt(0, colour.lighter(150));
    body.setColorAt(1, colour.darker(140));
    p.setBrush(body);
    p.setPen(QPen(colour.darker(200), 2));
    p.setBrush(QColor(0, 0, 0, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(35, 92, 90, 14)); // shadow
    p.setBrush(body);
    p.setPen(QPen(colour.darker(200), 2));
    switch (id % 4) {
    case 0:
        p.drawEllipse(QRectF(45, 20, 70, 75));
        break;
    case 1:
        p.drawRoundedRect(QRectF(40, 25, 80, 70), 12, 12);
        break;
    case 2: {
        QPainterPath path;
        path.moveTo(80, 15);
        path.lineTo(125, 95);
        path.lineTo(35, 95);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    default:
        p.drawRect(QRectF(55, 15, 50, 80));
        p.drawEllipse(QRectF(50, 8, 60, 16));
        break;
    }
    return image;
}

// The logo: a rounded badge and a mark on a transparent ground.
QImage Logo() {
    QImage image(120, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 64, 160));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 118, 38), 10, 10);
    p.setBrush(QColor(255, 190, 0));
    p.drawEllipse(QRectF(8, 6, 28, 28));
    p.setBrush(Qt::white);
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(46 + i * 17, 12 + (i % 2) * 4, 12, 16 - (i % 2) * 4));
    return image;
}

QByteArray Hex(const QByteArray& bytes) {
    return "X'" + bytes.toHex().toUpper() + "'";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures OUTPUT.sql\n");
        return 2;
    }
    QByteArray sql = "-- Written by make_pictures: the product photos and the shop's logo.\n"
                     "ALTER TABLE products ADD COLUMN photo BLOB;\n";
    for (int id = 1; id <= kProducts; ++id)
        sql += "UPDATE products SET photo = " + Hex(Encode(ProductPhoto(id), "JPEG", 85)) +
               " WHERE id = " + QByteArray::number(id) + ";\n";
    sql += "CREATE TABLE shop (name TEXT NOT NULL, logo BLOB);\n"
           "INSERT INTO shop VALUES ('Kolvex Trading', " +
           Hex(Encode(Logo(), "PNG", -1)) + ");\n";
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(sql) != sql.size()) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
