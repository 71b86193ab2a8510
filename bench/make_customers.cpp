// make_customers [N] [--out PATH]: the reference customer database of the benchmarks, row for
// row the one the shared benchmark data's generator writes for the same N (SplitMix64 from a
// fixed seed; row i is a prefix of every larger table). Prints the path, the row count, the
// exact total balance and a SHA-256 over the row values, the line that generator prints, so
// the two can be compared and a report's summary checked against it.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <array>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Parses an optional row count and output path, then fills a single SQLite table in one pass over
// a fixed pseudo-random stream. Each row is drawn field by field from one generator, and the same
// values go to the running total, the digest and the prepared insert. The rows are first written
// to a temporary file, which takes the target's name after the commit and once the Qt connection
// is released. The summary line is built while the digest and total are in scope, but printed only
// after the rename succeeds.
constexpr uint64_t kSeed = 0x5EED'2024'0B5E'11C7ULL;

// Length and order are part of the data: a draw modulo the array size picks the entry, so adding,
// removing or moving a name changes the generated rows and their digest. The same holds for the
// last names and places.
constexpr std::array<const char*, 32> kFirst = {
    "Anna",    "Ben",   "Clara",  "David", "Elif",  "Felix", "Greta",    "Hugo",
    "Ines",    "Jonas", "Karin",  "Lars",  "Maria", "Nils",  "Olga",     "Paul",
    "Quentin", "Rosa",  "Stefan", "Tanja", "Uwe",   "Vera",  "Walter",   "Xenia",
    "Yusuf",   "Zoe",   "José",   "Chloé", "Søren", "Björn", "François", "Agnès"};
constexpr std::array<const char*, 28> kLast = {
    "Adams",    "Becker",  "Costa",  "Dubois",   "Eriksson",   "Fischer", "García",
    "Hansen",   "Ivanova", "Jansen", "Kowalski", "Lefèvre",    "Müller",  "Novak",
    "O'Brien",  "Petrov",  "Quinn",  "Rossi",    "Schmidt",    "Tanaka",  "Ueda",
    "Virtanen", "Weber",   "Xu",     "Yilmaz",   "Zimmermann", "Núñez",   "Ångström"};
// City and country are kept as a pair so that one draw picks both and they always match.
struct TPlace {
    const char* City;
    const char* Country;
};
constexpr std::array<TPlace, 28> kPlaces = {{{"Berlin", "Germany"},
                                             {"München", "Germany"},
                                             {"Hamburg", "Germany"},
                                             {"Zürich", "Switzerland"},
                                             {"Genève", "Switzerland"},
                                             {"Wien", "Austria"},
                                             {"Paris", "France"},
                                             {"Lyon", "France"},
                                             {"Madrid", "Spain"},
                                             {"Málaga", "Spain"},
                                             {"Lisboa", "Portugal"},
                                             {"Roma", "Italy"},
                                             {"Milano", "Italy"},
                                             {"Amsterdam", "Netherlands"},
                                             {"Kraków", "Poland"},
                                             {"Praha", "Czech Republic"},
                                             {"København", "Denmark"},
                                             {"Malmö", "Sweden"},
                                             {"Oslo", "Norway"},
                                             {"Helsinki", "Finland"},
                                             {"Dublin", "Ireland"},
                                             {"London", "United Kingdom"},
                                             {"New York", "United States"},
                                             {"San Francisco", "United States"},
                                             {"Toronto", "Canada"},
                                             {"São Paulo", "Brazil"},
                                             {"Ciudad de México", "Mexico"},
                                             {"Tokyo", "Japan"}}};
// February has 28 days in every year, so 29 February is never generated, not even in leap years
// such as 2024.
constexpr std::array<int, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

class TSplitMix64 {
public:
    explicit TSplitMix64(uint64_t seed) : FState(seed) {}
    uint64_t Next() {
        // The state moves on by a constant, and unsigned arithmetic wraps modulo 2^64. The mixing
        // below works on a copy, so the sequence depends on nothing but the seed and the number of
        // calls.
        FState += 0x9E3779B97F4A7C15ULL;
        uint64_t z = FState;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // In [0, n) by modulo, as the reference generator draws.
    uint64_t Below(uint64_t n) { return Next() % n; }

private:
    uint64_t FState;
};

// Exit code 2 marks a bad command line, while Fail returns 1 for errors met while doing the work.
int Usage() {
    std::fputs("usage: make_customers [N] [--out PATH]\n", stderr);
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "make_customers: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    long long n = 100000;
    std::string out = "/tmp/vqbench/list.sqlite";
    bool haveN = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // A trailing --out without a path fails this test and, because it starts with a dash, also
        // the next one, so it ends in the usage message. If --out is repeated, the last path wins.
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (!haveN && !a.empty() && a[0] != '-') {
            const auto r = std::from_chars(a.data(), a.data() + a.size(), n);
            // from_chars stops at the first character that is not part of the number, so the end
            // pointer must be checked too: "100k" parses as 100 but is refused here. A value too
            // large for long long is reported through ec.
            if (r.ec != std::errc() || r.ptr != a.data() + a.size()) return Usage();
            haveN = true;
        } else {
            return Usage();
        }
    }
    if (n < 0) return Fail("N must be >= 0");

    const QString path = QFileInfo(QString::fromStdString(out)).absoluteFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written beside the target and renamed into place whole, as the reference does.
    const QString tmp = path + ".tmp";
    QFile::remove(tmp);
    // Declared outside the block because it is filled from the digest and total inside it and
    // printed after the connection is gone.
    std::string line;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make_customers");
        db.setDatabaseName(tmp);
        if (!db.open()) return Fail(db.lastError().text().toStdString());
        QSqlQuery q(db);
        // Without a rollback journal or syncs the inserts run faster, but a crash can leave the
        // database corrupt. A process that dies during the inserts leaves that damage in the .tmp
        // file, which the next run for the same path deletes first.
        q.exec("PRAGMA journal_mode=OFF");
        q.exec("PRAGMA synchronous=OFF");
        if (!q.exec("CREATE TABLE customers(id INTEGER, name TEXT, city TEXT, country TEXT,"
                    " balance REAL, since TEXT)"))
            return Fail(q.lastError().text().toStdString());
        // One transaction spans all inserts; otherwise SQLite would commit after every row.
        db.transaction();
        q.prepare("INSERT INTO customers VALUES (?,?,?,?,?,?)");
        QCryptographicHash digest(QCryptographicHash::Sha256);
        // Every row takes exactly seven draws whatever their values, so row 3 always starts after
        // 14 draws. A conditional or extra draw would shift all later fields and rows.
        TSplitMix64 rng(kSeed);
        long long totalCents = 0;
        for (long long i = 1; i <= n; ++i) {
            // Drawn one statement at a time: the order of the draws is the data.
            const char* last = kLast[rng.Below(kLast.size())];
            const char* first = kFirst[rng.Below(kFirst.size())];
            const std::string name = std::string(last) + ", " + first;
            const TPlace& place = kPlaces[rng.Below(kPlaces.size())];
            // Balances run from -500,000 to 99,499,999 cents, that is -5,000.00 to 994,999.99.
            // Whole cents keep the total free of rounding.
            const long long cents = static_cast<long long>(rng.Below(100'000'000)) - 500'000;
            const int year = 1995 + static_cast<int>(rng.Below(30));
            const int month = 1 + static_cast<int>(rng.Below(12));
            // Needs the month drawn just before: month 2 gives days 1 to 28, month 12 gives 1 to
            // 31.
            const int day = 1 + static_cast<int>(rng.Below(kDaysInMonth[month - 1]));
            char since[40];
            std::snprintf(since, sizeof since, "%04d-%02d-%02d", year, month, day);
            totalCents += cents;
            // The digest covers this tab-separated UTF-8 text with the balance in integer cents,
            // so it does not depend on how a floating-point value is stored or printed. Changing a
            // separator or the field order changes the hash.
            const std::string row = std::to_string(i) + "\t" + name + "\t" + place.City + "\t" +
                                    place.Country + "\t" + std::to_string(cents) + "\t" + since +
                                    "\n";
            digest.addData(QByteArrayView(row.data(), static_cast<qsizetype>(row.size())));
            q.bindValue(0, i);
            q.bindValue(1, QString::fromUtf8(name));
            q.bindValue(2, QString::fromUtf8(place.City));
            q.bindValue(3, QString::fromUtf8(place.Country));
            q.bindValue(4, static_cast<double>(cents) / 100);
            q.bindValue(5, QString::fromLatin1(since));
            if (!q.exec()) return Fail(q.lastError().text().toStdString());
        }
        if (!db.commit()) return Fail(db.lastError().text().toStdString());
        // The sign is printed separately because integer division would lose it for small totals:
        // -5 cents gives 0 and 05, shown as "-0.05".
        const long long whole = (totalCents < 0 ? -totalCents : totalCents);
        char total[48];
        std::snprintf(total, sizeof total, "%s%lld.%02lld", totalCents < 0 ? "-" : "", whole / 100,
                      whole % 100);
        line = out + ": rows=" + std::to_string(n) + " total_balance=" + total +
               " sha256=" + digest.result().toHex().toStdString() + "\n";
    }
    // The connection may be removed only when no QSqlDatabase or QSqlQuery still uses it, which is
    // why both live in the block that ends above.
    QSqlDatabase::removeDatabase("make_customers");
    // QFile::rename does not overwrite an existing file, so the old database has to go first.
    QFile::remove(path);
    if (!QFile::rename(tmp, path)) return Fail("cannot rename " + tmp.toStdString());
    std::fputs(line.c_str(), stdout);
    return 0;
}
