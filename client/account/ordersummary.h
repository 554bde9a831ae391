#pragma once

#include "accountmath.h"

#include "protocol/records.h"

#include <QWidget>

#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Account {

// The bottom panel of the order detail and of the open balances, from left to right: the group
// "Sipariş Bilgileri" with the order footer, the memos "Mesajınız:" and "Siparişi Alanın Notu:",
// the group "Tutar" with the five totals, and "Kapat" over "Excel Kaydet".
class OrderSummary final : public QWidget
{
    Q_OBJECT

public:
    explicit OrderSummary(QWidget *parent = nullptr);

    // The footer; the seller's note is added to the distributor's memo only where asked.
    void showFooter(const Protocol::TSiparisDipAyrinti &dip, bool withSellerNote);
    // "#,###,##0.00" for the first four, "#,###,##00.00" for the grand total.
    void showTotals(const SiparisToplamlari &totals);

    QLabel *sipdurun() const { return m_durum; }
    QLabel *teslimcinsi() const { return m_teslim; }
    QLabel *kargocinsi() const { return m_kargoCinsi; }
    QLabel *kargo() const { return m_kargo; }
    QLabel *veren() const { return m_veren; }
    QPlainTextEdit *sizin() const { return m_sizin; }
    QPlainTextEdit *bizim() const { return m_bizim; }
    // The value labels of "Tutar": 0 "Toplam:" … 4 "Genel Toplam:".
    QLabel *total(int index) const { return m_totals[size_t(index)]; }
    QPushButton *kapat() const { return m_kapat; }
    QPushButton *excel() const { return m_excel; }
    QPushButton *tekrar() const { return m_tekrar; } // "Tekrar Sipariş", hidden unless a window offers it

private:
    QLabel *m_durum;
    QLabel *m_teslim;
    QLabel *m_kargoCinsi;
    QLabel *m_kargo;
    QLabel *m_veren;
    QPlainTextEdit *m_sizin;
    QPlainTextEdit *m_bizim;
    std::array<QLabel *, 5> m_totals{};
    QPushButton *m_kapat;
    QPushButton *m_excel;
    QPushButton *m_tekrar;
};

} // namespace Account
