#include "gifbanner.h"

#include "hexpicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Notices {

namespace {
// A banner is a strip: one taller than this is not one.
constexpr int kMaxBannerHeight = 400;
} // namespace

GifBanner::GifBanner(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    setObjectName(u"ustBanner"_s);
    m_label->setAlignment(Qt::AlignCenter);
    // The picture never sets the window's least width: one wider than the window is shown
    // centred, its sides cut, instead of pushing the window past the screen's edge.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    setFixedHeight(0);
}

GifBanner::~GifBanner() = default;

bool GifBanner::showPicture(const QByteArray &bytes)
{
    // The header's claimed size is checked before a frame is decoded.
    auto *buffer = new QBuffer(this);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    {
        QImageReader probe(buffer);
        const QSize claimed = probe.size();
        if (!probe.canRead() || !claimed.isValid() || claimed.width() > kMaxPictureSize.width() ||
            claimed.height() > kMaxBannerHeight) {
            delete buffer;
            return false;
        }
    }
    buffer->seek(0);
    auto *movie = new QMovie(buffer, QByteArray(), this);
    movie->setCacheMode(QMovie::CacheAll);
    if (!movie->isValid() || !movie->jumpToFrame(0)) {
        delete movie;
        delete buffer;
        return false;
    }
    clear();
    m_buffer = buffer;
    m_movie = movie;
    m_label->setMovie(m_movie);
    setFixedHeight(m_movie->currentImage().height());
    m_movie->start();
    return true;
}

void GifBanner::clear()
{
    m_label->clear();
    if (m_movie) {
        m_movie->stop();
        delete m_movie;
        m_movie = nullptr;
    }
    delete m_buffer;
    m_buffer = nullptr;
    setFixedHeight(0);
}

bool GifBanner::isAnimating() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

int GifBanner::frameCount() const
{
    return m_movie ? m_movie->frameCount() : 0;
}

} // namespace Notices
