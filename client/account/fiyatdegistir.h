#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace Widgets {
class MoneyEdit;
}

namespace Account {

// "Fiyat Değiştir": a representative's new unit price and discount rate for a balance line,
// with the net price and the price with tax worked out as the user types.
class fiyatdegistir final : public QDialog
{
    Q_OBJECT

public:
    fiyatdegistir(double price, double discountRate, QWidget *owner = nullptr);

    double price() const;
    double discountRate() const;
    // The two labels from the editors' values.
    void recompute();

    Widgets::MoneyEdit *fiyat() const { return m_fiyat; }
    Widgets::MoneyEdit *iskonto() const { return m_iskonto; }
    QLabel *LBLNET() const { return m_net; }
    QLabel *LABELKDV() const { return m_kdv; }
    QPushButton *degistir() const { return m_degistir; }
    QPushButton *vazgec() const { return m_vazgec; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Widgets::MoneyEdit *m_fiyat;
    Widgets::MoneyEdit *m_iskonto;
    QLabel *m_net;
    QLabel *m_kdv;
    QPushButton *m_degistir;
    QPushButton *m_vazgec;
};

} // namespace Account
