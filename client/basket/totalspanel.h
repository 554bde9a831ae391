#pragma once

#include "basketmath.h"

#include <QWidget>

#include <array>

class QLabel;

namespace Basket {

// The five totals under the basket, right-aligned: "Toplam:", "İndirim Toplam:",
// "Ara Toplam:", "Vergi:" and, in bold, "Genel Toplam:". Each caption is its value's label,
// and comes before it for screen readers, which read each value with its caption
// ("Genel Toplam: 1.234,56").
class TotalsPanel final : public QWidget
{
    Q_OBJECT

public:
    explicit TotalsPanel(QWidget *parent = nullptr);

    // Writes the values in the money format "#,###,##0.00" of the Turkish locale.
    void display(const SepetToplamlari &totals);

    QLabel *aratoplaml() const { return m_values[0]; }
    QLabel *indiriml() const { return m_values[1]; }
    QLabel *nettutarl() const { return m_values[2]; }
    QLabel *vergil() const { return m_values[3]; }
    QLabel *geneltoplaml() const { return m_values[4]; }

private:
    void setValue(int row, const QString &text);

    std::array<QLabel *, 5> m_values{};
};

} // namespace Basket
