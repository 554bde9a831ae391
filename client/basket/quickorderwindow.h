#pragma once

#include "quickorder.h"
#include "quickordercalls.h"

#include "client/server/connection.h"

#include "protocol/records.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Widgets {
class DataGrid;
}

namespace Basket {

// What the quick order borrows from the main window.
struct QuickOrderHost
{
    Server::Connection *bagc = nullptr;        // the main connection (only copied)
    Protocol::TSonucBilgisi *sbilgi = nullptr; // the session record
    std::function<void()> reloadBasket;        // the basket tab reads the basket again
};

// "Hızlı Sipariş": a list of part codes and quantities (pasted, typed or opened from a .csv,
// .xls or .xlsx file, or the lines of an earlier order) resolved to parts on worker
// connections, one result line per input line, and "Sepete Ekle" for the lines that are ready.
class QuickOrderWindow final : public QDialog
{
    Q_OBJECT

public:
    explicit QuickOrderWindow(QuickOrderHost host, QWidget *parent = nullptr);
    ~QuickOrderWindow() override;

    // "Kontrol Et": the text in the box is read and every line searched.
    void check();
    // The text of the box, then check() (a paste from the main window's Ctrl+Shift+V).
    void checkText(const QString &text);
    // A list file read and searched; a file that is no list says so and changes nothing.
    void openFile(const QString &path);
    void askAndOpenFile();
    // The empty template with the two headers.
    bool saveTemplate(const QString &path);
    void askAndSaveTemplate();
    // "Tekrar Sipariş": the lines of one of the customer's orders, at today's prices.
    void reorder(qint32 idno);
    // "Sepete Ekle": the ready lines into the basket, ticked; the basket is read once after.
    void addToBasket();
    // Enter on a line: the choice among several parts, or "add anyway" for a part out of stock.
    void actOnCurrentLine();
    void choose(int item, int match);
    // F4 on a line out at both depots: one of its equivalents in stock takes its place.
    void offerEquivalents();
    void chooseEquivalent(int item, int equivalent);

    bool isBusy() const; // lines are being searched or added
    const std::vector<QuickOrderItem> &items() const { return m_items; }
    QuickOrderCounts counts() const { return countsOf(m_items); }

    QPlainTextEdit *editor() const { return m_editor; }
    Widgets::DataGrid *grid() const { return m_grid; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *checkButton() const { return m_check; }
    QLabel *summary() const { return m_summary; }

    // Where the file questions go (tests answer them themselves); each gives an empty text for "cancel".
    using FileQuestion = std::function<QString(QWidget *parent)>;
    void setOpenQuestion(FileQuestion ask) { m_askOpen = std::move(ask); }
    void setSaveQuestion(FileQuestion ask) { m_askSave = std::move(ask); }
    // Which match a line gets; -1 leaves it open. The program shows a menu of the matches.
    using ChoiceQuestion = std::function<int(QWidget *parent, const QuickOrderItem &item)>;
    void setChoiceQuestion(ChoiceQuestion ask) { m_askChoice = std::move(ask); }
    // Which equivalent takes a line's place; -1 leaves the line as it is.
    void setEquivalentQuestion(ChoiceQuestion ask) { m_askEquivalent = std::move(ask); }

signals:
    void resolved(); // every line has been searched
    void added();    // an addition has finished (whatever came of it)

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void buildLayout();
    void start(QuickOrderList list, const QString &origin);
    void startItems(std::vector<QuickOrderItem> items, const QString &origin);
    void dispatch();
    void showRow(int item);
    void showRows(const std::vector<int> &items); // one notice to the grid for all of them
    void writeRow(int item);                      // the values only, without a notice
    void showAllRows();
    void showSummary();
    void finishAdding(const AddOutcome &outcome);
    void setBusy(bool busy);

    QuickOrderHost m_host;
    QPlainTextEdit *m_editor = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_template = nullptr;
    QPushButton *m_check = nullptr;
    Widgets::DataGrid *m_grid = nullptr;
    QLabel *m_origin = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_close = nullptr;

    std::vector<QuickOrderItem> m_items;
    std::vector<int> m_queue; // items waiting for a search
    int m_inFlight = 0;
    bool m_adding = false;
    bool m_busyCursor = false;
    quint64 m_generation = 0;
    QString m_lastReport;

    FileQuestion m_askOpen;
    FileQuestion m_askSave;
    ChoiceQuestion m_askChoice;
    ChoiceQuestion m_askEquivalent;
};

} // namespace Basket
