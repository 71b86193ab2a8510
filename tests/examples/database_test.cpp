// The example database as the examples read it: through the SQL data set, with every link
// between its tables intact and enough orders for reports of several pages.
#include "kolvex/data/sqldataset.h"

#include <gtest/gtest.h>

#include <string>

namespace vq {
namespace {

const std::string kDatabase = KOLVEX_BINARY_DIR "/examples/shop.sqlite";

int64_t Scalar(const std::string& sql) {
    TVQSqlDataSet q;
    q.SetDatabaseFile(kDatabase);
    q.SetSQL(sql);
    q.Open();
    EXPECT_FALSE(q.Eof()) << sql;
    return q.GetField(0).GetAsLargeInt();
}

TEST(ExampleDatabase, TablesAreLinkedAndLargeEnoughForSeveralPages) {
    EXPECT_EQ(Scalar("SELECT count(*) FROM customers"), 60);
    EXPECT_EQ(Scalar("SELECT count(*) FROM products"), 16);
    EXPECT_EQ(Scalar("SELECT count(*) FROM orders"), 300);
    // Every order has lines, customer and products exist, and a product appears once per order.
    EXPECT_EQ(Scalar("SELECT count(*) FROM orders o WHERE NOT EXISTS "
                     "(SELECT 1 FROM order_lines l WHERE l.order_id = o.id)"),
              0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM orders o LEFT JOIN customers c ON c.id = "
                     "o.customer_id WHERE c.id IS NULL"),
              0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM order_lines l LEFT JOIN products p ON p.id = "
                     "l.product_id WHERE p.id IS NULL"),
              0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM (SELECT order_id, product_id FROM order_lines "
                     "GROUP BY order_id, product_id HAVING count(*) > 1)"),
              0);
    // Customers without orders give empty groups; balances are the open orders' totals.
    EXPECT_EQ(Scalar("SELECT count(*) FROM customers c WHERE NOT EXISTS "
                     "(SELECT 1 FROM orders o WHERE o.customer_id = c.id)"),
              5);
    EXPECT_EQ(Scalar("SELECT count(*) FROM customers c WHERE abs(c.balance - coalesce((SELECT "
                     "sum(l.quantity * l.unit_price * (1 - l.discount)) FROM orders o JOIN "
                     "order_lines l ON l.order_id = o.id WHERE o.customer_id = c.id AND "
                     "o.status = 'open'), 0)) > 0.006"),
              0);
}

TEST(ExampleDatabase, EveryProductHasARichTextDescriptionSomeWrittenByLibreOffice) {
    EXPECT_EQ(Scalar("SELECT count(*) FROM products WHERE description_rtf LIKE '{\\rtf1%'"), 16);
    EXPECT_EQ(Scalar("SELECT count(*) FROM products WHERE description_rtf LIKE "
                     "'%{\\*\\generator LibreOffice%'"),
              4);
}

TEST(ExampleDatabase, EveryProductHasADistinctJpegPhotoAndTheShopAPngLogo) {
    EXPECT_EQ(Scalar("SELECT count(*) FROM products WHERE hex(substr(photo, 1, 3)) = 'FFD8FF'"),
              16);
    EXPECT_EQ(Scalar("SELECT count(DISTINCT photo) FROM products"), 16);
    EXPECT_EQ(Scalar("SELECT count(*) FROM shop WHERE hex(substr(logo, 1, 8)) = "
                     "'89504E470D0A1A0A'"),
              1);
}

} // namespace
} // namespace vq
