#include "shell/window/Placement.h"

#include "shell/base/Platform.h"

#include <QHash>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace shell {

namespace {

// The frames the window manager actually drew around this run's windows,
// by kind of window.
QHash<int, QMargins> &learnedFrames()
{
    static QHash<int, QMargins> learned;
    return learned;
}

int kindOf(const QWidget *window)
{
    return int(window->windowFlags());
}

} // namespace

void askFrameMarginsAhead(QWidget *window)
{
    if (!learnedFrames().contains(kindOf(window)))
        platform().askFrameEstimateAhead(window);
}

std::optional<QMargins> predictFrameMargins(QWidget *window)
{
    const QHash<int, QMargins> &learned = learnedFrames();
    if (const auto it = learned.constFind(kindOf(window)); it != learned.constEnd())
        return *it;
    return platform().frameEstimate(window);
}

qreal framePixelsPerUnit(QWidget *window)
{
    return platform().framePixelsPerUnit(window);
}

QPoint centredClientPosition(const QRect &screen, const QSize &client, const QMargins &frame, qreal pixelsPerUnit)
{
    // Worked out in the frame's pixels, and only the result turned into
    // the window's units, so that at a scale the frame's odd pixels add up
    // to no more than the rounding of the one position.
    const qreal ratio = pixelsPerUnit;
    const qreal outerWidth = client.width() * ratio + frame.left() + frame.right();
    const qreal outerHeight = client.height() * ratio + frame.top() + frame.bottom();
    const qreal left = std::max(0.0, std::floor((screen.width() * ratio - outerWidth) / 2));
    const qreal top = std::max(0.0, std::floor((screen.height() * ratio - outerHeight) / 2));
    return {screen.x() + int(std::lround((left + frame.left()) / ratio)),
            screen.y() + int(std::lround((top + frame.top()) / ratio))};
}

QPoint gravityCentredClientPosition(const QRect &screen, const QSize &client)
{
    // Across, a frame's sides are alike, so the window manager moves the
    // client area by a whole side and the program's own rounding holds. Down,
    // the title bar makes the frame's top thicker than its bottom, and KWin,
    // which gives no estimate of its frames, rounds half the difference
    // towards the top. An odd pixel left over is therefore put above the
    // client area: the outer rectangle then stands exactly in the middle
    // whenever its height lets it, and never more than a pixel off.
    const int left = std::max(0, (screen.width() - client.width()) / 2);
    const int top = std::max(0, (screen.height() - client.height() + 1) / 2);
    return {screen.x() + left, screen.y() + top};
}

void FrameWatch::learnNextFrame()
{
    m_learns = true;
    m_mappedSinceShown = false;
}

void FrameWatch::show(QWidget *window, bool byGravity)
{
    m_byGravity = byGravity;
    if (byGravity)
        platform().showWithCentreGravity(window);
    else
        platform().show(window);
}

void FrameWatch::hiding(QWidget *window)
{
    if (m_byGravity) {
        m_byGravity = false;
        platform().endCentreGravity(window);
    }
    m_learns = false;
}

void FrameWatch::nativeEvent(QWidget *window, const QByteArray &eventType, void *message)
{
    if (!m_learns && !m_byGravity)
        return;
    const Platform::FrameNews news = platform().frameNews(window, eventType, message);
    if (news == Platform::FrameNews::Mapped) {
        m_mappedSinceShown = true;
        if (m_byGravity) {
            m_byGravity = false;
            platform().endCentreGravity(window);
        }
    }
    if (news != Platform::FrameNews::None && m_mappedSinceShown && m_learns)
        learnReportedFrame(window);
}

void FrameWatch::learnReportedFrame(QWidget *window)
{
    // The first frame the window manager reports once the window is mapped
    // is the one the next windows of its kind are placed with. A prediction
    // that was wrong is not put right by moving this one: the user would
    // see it jump.
    if (const std::optional<QMargins> frame = platform().reportedFrame(window)) {
        m_learns = false;
        learnedFrames().insert(kindOf(window), *frame);
    }
}

} // namespace shell
