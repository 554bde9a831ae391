#pragma once

#include <QObject>

class QAbstractItemView;

namespace App {

class TForm1;

// The keys a clerk works the main window with, wherever the focus is: F3 and Ctrl+F to the
// search box (its text selected), Down from the search box into the current tab's list,
// Escape from a list back to the search box, Ctrl+Tab / Ctrl+Shift+Tab and Ctrl+PgDn /
// Ctrl+PgUp to the next or previous tab.
class DeskKeys final : public QObject
{
    Q_OBJECT

public:
    explicit DeskKeys(TForm1 *form);

    void focusSearch();
    // Focuses the first row of the current tab's list; false when the tab shows none.
    bool focusCurrentList();
    // The next shown tab after (or before) the current one, round the end.
    void stepTab(int step);

    // The list of a tab page: its first visible item view (nullptr if it has none).
    static QAbstractItemView *listOf(QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isListOfThisWindow(QObject *watched) const;

    TForm1 *m_form;
};

} // namespace App
