#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace Notices {

// The bottom bar of the mail and request windows: "Gönder" on the left, "Kapat" on the right.
struct SendBar
{
    QHBoxLayout *layout = nullptr;
    QPushButton *gonder = nullptr;
    QPushButton *kapat = nullptr;
};
SendBar makeSendBar(QWidget *window);

// Centres a window on its owner's window (the main window), if it has one.
void centreOnOwner(QDialog *window, QWidget *owner);

} // namespace Notices
