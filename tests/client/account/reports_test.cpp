// The reports window of a representative, against a real server.

#include "accountfixture.h"

#include "client/account/raporform.h"

#include "protocol/codec.h"

#include <QDateEdit>

#include <algorithm>
#include <QTabWidget>

namespace AccountTest {
namespace {

// Uses AccountFixture unchanged.
class Reports : public AccountFixture
{
};

// A representative's reports: the default dates, one "Göster" filling both tabs, collapsed
// representative groups with captions, and the best-selling parts in the server's order.
TEST_F(Reports, OrdersGroupedByRepresentativeCollapsedAndTheBestSellingParts)
{
    Protocol::TSonucBilgisi sbilgi = signIn(true);
    // The window gets its own copy of the connection.
    Account::raporform window(m_bagc->copy(), sbilgi);
    window.resize(1366, 700);
    window.show();
    const QDate today = QDate::currentDate();
    // By default the range runs from the first day of the current month to today.
    EXPECT_EQ(window.tarih1()->date(), QDate(today.year(), today.month(), 1)) << "from the month's first day";
    EXPECT_EQ(window.tarih2()->date(), today);
    EXPECT_EQ(window.siparis()->table().rowCount(), 0) << "nothing is loaded before \"Göster\"";

    // The start is set 200 days back so that the range contains the seeded orders.
    const QDate from = QDate::currentDate().addDays(-200);
    window.tarih1()->setDate(from);
    window.tabs()->setCurrentIndex(0);
    window.Goster();
    Widgets::TableModel *model = window.siparis()->model();
    ASSERT_GT(window.siparis()->table().rowCount(), 0);
    EXPECT_GT(window.stok()->table().rowCount(), 0) << "one \"Göster\" fills both tabs";
    // Turkish captions over every column shown, the order number among them.
    for (const QString &name : window.siparis()->visibleColumnsInOrder()) {
        const QString caption = model->headerData(model->columnOf(name), Qt::Horizontal).toString();
        EXPECT_NE(caption, name) << "a column name shown as its caption";
    }
    EXPECT_TRUE(window.siparis()->isColumnVisible(u"IDNO"_s));
    ASSERT_GT(model->groupCount(), 0);
    // Every representative's group is collapsed: a group row and its footer each.
    for (int g = 0; g < model->groupCount(); ++g)
        EXPECT_FALSE(model->isGroupExpanded(g)) << g;
    // With every group collapsed, each group shows its group row and its footer. For example, 3
    // groups give 6 model rows.
    EXPECT_EQ(model->rowCount(), 2 * model->groupCount());
    QStringList groups;
    for (int g = 0; g < model->groupCount(); ++g)
        groups.append(model->groupText(g));
    QStringList sorted = groups;
    std::sort(sorted.begin(), sorted.end());
    // The group texts must already be in ascending order as the model gives them.
    EXPECT_EQ(groups, sorted) << "groups in ascending order";
    EXPECT_FALSE(window.siparis()->isColumnVisible(u"SATICIADI"_s));

    // The parts sold, in the server's order.
    window.tabs()->setCurrentIndex(1);
    window.Goster();
    const Protocol::ClientTable &stok = window.stok()->table();
    ASSERT_GT(stok.rowCount(), 0);
    Protocol::TSonucBilgisi copy = sbilgi;
    // Fetched directly with the same range at midnight, as OLE dates. Rows are then compared by
    // BARKOD one by one, so the order must match too.
    auto direct = call([&](Server::TServerMethods1Client &p) {
        return p.RaporEnCokSatilanStoklar(copy, Protocol::toOleDate(QDateTime(from, QTime(0, 0))),
                                          Protocol::toOleDate(QDateTime(QDate::currentDate(), QTime(0, 0))));
    });
    ASSERT_TRUE(direct);
    ASSERT_EQ(stok.rowCount(), direct->rowCount());
    for (int row = 0; row < stok.rowCount(); ++row)
        EXPECT_EQ(stok.text(row, stok.columnIndex(u"BARKOD")), direct->text(row, direct->columnIndex(u"BARKOD")));
    EXPECT_TRUE(m_answerer.shown().isEmpty());
}

// A start date later than the end date must bring exactly one warning and load nothing.
TEST_F(Reports, DatesInTheWrongOrderAreRefusedWithAWarning)
{
    Protocol::TSonucBilgisi sbilgi = signIn(true);
    Account::raporform window(m_bagc->copy(), sbilgi);
    window.tarih1()->setDate(QDate::currentDate());
    // The end date is set 30 days before the start date.
    window.tarih2()->setDate(QDate::currentDate().addDays(-30));
    window.Goster();
    ASSERT_EQ(m_answerer.shown().size(), 1);
    EXPECT_EQ(m_answerer.shown()[0].kind, Session::DialogKind::Warning);
    EXPECT_EQ(window.siparis()->table().rowCount(), 0);
}

} // namespace
} // namespace AccountTest
