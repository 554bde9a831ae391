// One overdue sum for a customer on one day, wherever it is shown: the basket's warning (which
// the order confirmation repeats), the customer summary and the receivables report. Invoices
// due yesterday, today and tomorrow: an invoice due today is due, not overdue.

#include "figures.h"

#include <QRegularExpression>

using namespace FigureTests;
using namespace MethodTests;
using namespace Qt::StringLiterals;

namespace {

double amountOfWarning(const QString &warning)
{
    if (warning.isEmpty())
        return 0;
    const QList<double> amounts = amountsIn(warning);
    EXPECT_FALSE(amounts.isEmpty()) << warning.toStdString();
    return amounts.value(0);
}

TEST_F(Figures, OverdueIsOneSumInTheBasketTheSummaryAndTheReceivablesReport)
{
    const CatalogueTests::DatabaseEdit db(*s_server);
    const int carino = s_dealer.FCARINO;
    ASSERT_GT(carino, 0);
    const QString code = db.scalar(u"SELECT carikod FROM cariler WHERE carino = ?"_s, {carino}).toString();
    // A short name keeps the report's row on one line of text.
    db.exec(u"UPDATE cariler SET cariadi = 'VADE DENEME' WHERE carino = ?"_s, {carino});
    const QDate today = QDate::currentDate();
    const auto day = [&](int offset) { return today.addDays(offset).toString(Qt::ISODate); };
    const QString insert = u"INSERT INTO cari_hareketler (carino, tarih, vade_tarihi, turadi, evrakno, borc, alacak)"
                           u" VALUES (?, ?, ?, ?, 'T', ?, ?)"_s;

    const struct
    {
        const char *what;
        double paid;   // a payment made today
        double booked; // a payment booked for tomorrow, not made yet
        double overdue;
        double notDue;
    } cases[] = {
        {"nothing paid: only yesterday's invoice is overdue", 0, 0, 1000, 6000},
        {"a payment settles yesterday's invoice first", 400, 0, 600, 6000},
        {"yesterday's paid, today's partly: nothing overdue", 1500, 0, 0, 5500},
        {"a payment booked for tomorrow does not count today", 0, 5000, 1000, 6000},
    };
    const double oleToday = oleDay(today);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(u"DELETE FROM cari_hareketler WHERE carino = ?"_s, {carino});
        db.exec(insert, {carino, day(-30), day(-1), u"Satış Faturası"_s, 1000.0, 0.0});
        db.exec(insert, {carino, day(-30), day(0), u"Satış Faturası"_s, 2000.0, 0.0});
        db.exec(insert, {carino, day(-30), day(1), u"Satış Faturası"_s, 4000.0, 0.0});
        if (c.paid > 0)
            db.exec(insert, {carino, day(0), day(0), u"Tahsilat"_s, 0.0, c.paid});
        if (c.booked > 0)
            db.exec(insert, {carino, day(1), day(1), u"Tahsilat"_s, 0.0, c.booked});

        // The basket's warning, which the confirmation shows as it is.
        const QString warning = std::get<QString>(calls().value("CariVadeGunGecmismiBul", {qint32(carino)}));
        EXPECT_EQ(amountOfWarning(warning), c.overdue) << warning.toStdString();
        if (c.overdue > 0) {
            EXPECT_TRUE(
                warning.contains(u"en eski vade "_s + today.addDays(-1).toString(u"dd.MM.yyyy"_s) + u", 1 gün geçti"_s))
                << warning.toStdString();
        }

        // The customer summary: total debit, total credit, balance, overdue, not yet due.
        const auto pdf = [&](qint32 customer, const QString &rep) {
            const Values request{qint32(6), qint32(6), s_manager.FSirano, customer, rep, oleToday, oleToday};
            auto answer = calls().call("RaporGetir", request);
            EXPECT_TRUE(answer) << answer.error().message.toStdString();
            return answer ? pdfText(std::get<Protocol::Stream>(answer->at(1)).bytes) : QString();
        };
        const QStringList summary = pdf(carino, s_manager.FADI).split(u'\n');
        const auto header = std::find_if(summary.cbegin(), summary.cend(),
                                         [](const QString &l) { return l.contains(u"Vadesi Geçmiş"_s); });
        ASSERT_NE(header, summary.cend()) << "no overdue column in the customer summary";
        QList<double> totals;
        for (auto it = header + 1; it != summary.cend() && totals.size() < 5; ++it)
            totals = amountsIn(*it);
        ASSERT_EQ(totals.size(), 5);
        EXPECT_EQ(totals.at(3), c.overdue) << "customer summary, overdue";
        EXPECT_EQ(totals.at(4), c.notDue) << "customer summary, not yet due";

        // The receivables report of all customers: the customer's row.
        const QStringList report = pdf(0, u"."_s).split(u'\n');
        const QRegularExpression rowStart(u"^\\s*"_s + QRegularExpression::escape(code) + u"\\s"_s);
        const auto row = std::find_if(report.cbegin(), report.cend(),
                                      [&](const QString &l) { return rowStart.match(l).hasMatch(); });
        ASSERT_NE(row, report.cend()) << "the customer is not in the receivables report";
        const QList<double> figures = amountsIn(*row);
        ASSERT_GE(figures.size(), 3) << row->toStdString();
        EXPECT_EQ(figures.at(1), c.overdue) << "receivables report, overdue: " << row->toStdString();
        EXPECT_EQ(figures.at(2), c.notDue) << "receivables report, not yet due: " << row->toStdString();
    }
}

} // namespace
