#pragma once

#include <QPixmap>
#include <QWidget>

class QSvgRenderer;

namespace App {

// A picture from the resources drawn at its own size (or scaled down to fit, keeping its
// proportions), anchored to one side. It is drawn once for each size it is shown at and
// kept, so a repaint only copies it. A picture that moves gives what moves as a second
// picture on the same canvas (`moving`), drawn over the kept one for each of its frames
// while it is shown; a single picture that moves is drawn whole for each frame.
class SvgPicture final : public QWidget
{
    Q_OBJECT

public:
    SvgPicture(const QString &resource, Qt::Alignment anchor, QWidget *parent = nullptr);
    SvgPicture(const QString &still, const QString &moving, Qt::Alignment anchor, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    bool isValid() const;
    bool isAnimated() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF pictureRect() const;

    QSvgRenderer *m_still;
    QSvgRenderer *m_moving = nullptr;
    Qt::Alignment m_anchor;
    QPixmap m_kept; // m_still as last drawn, at its size and pixel ratio
};

} // namespace App
