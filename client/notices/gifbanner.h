#pragma once

#include <QByteArray>
#include <QWidget>

class QBuffer;
class QLabel;
class QMovie;

namespace Notices {

// The upper banner strip: an animated picture across the window below the search bar,
// centred and looping, as high as its picture; 0 pixels high while there is none. A picture
// wider than the window is cut at both sides, never widening the window.
class GifBanner final : public QWidget
{
    Q_OBJECT

public:
    explicit GifBanner(QWidget *parent = nullptr);
    ~GifBanner() override;

    // Shows the picture (GIF, animated or not); false, and no change, when the bytes are not a
    // readable picture of a sensible size.
    bool showPicture(const QByteArray &bytes);
    // No banner: no picture and no height.
    void clear();

    bool isAnimating() const;
    int frameCount() const;

private:
    QLabel *m_label;
    QMovie *m_movie = nullptr;
    QBuffer *m_buffer = nullptr;
};

} // namespace Notices
