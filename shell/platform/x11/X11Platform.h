#pragma once

#include "shell/platform/unix/UnixDesktop.h"
#include "shell/platform/x11/X11Frames.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <map>
#include <memory>

namespace shell {

// An X display with a window manager, or without one. The window manager
// estimates a window's frame before it is mapped and reports the one it
// drew, centres a window by its frame when asked through its gravity, and
// keeps activations older than the last click from taking the keyboard.
class X11Platform : public UnixDesktop
{
public:
    explicit X11Platform(xcb_connection_t *connection) : m_c(connection) {}

    std::optional<QMargins> frameEstimate(QWidget *window) override;
    void askFrameEstimateAhead(QWidget *window) override;
    std::optional<QMargins> reportedFrame(QWidget *window) override;
    FrameNews frameNews(QWidget *window, const QByteArray &eventType, void *message) override;
    qreal framePixelsPerUnit(QWidget *window) override;
    void showWithCentreGravity(QWidget *window) override;
    void endCentreGravity(QWidget *window) override;
    void beforeActivation(QWidget *window) override;
    QWidget *windowWithKeyboard() override;
    bool heldKeysComeAsPairs() const override { return true; }

private:
    // The question asked ahead about this kind, while the window it was
    // asked about still has the native window it was asked about.
    std::unique_ptr<x11::FrameQuestion> askedAhead(int kind);

    xcb_connection_t *m_c;
    // The window manager's estimates by kind of window, and the kinds it
    // gave none for.
    QHash<int, QMargins> m_estimates;
    QSet<int> m_unanswered;
    // Questions asked ahead, by kind, with the window they were asked about.
    struct Asked
    {
        QPointer<QWidget> window;
        std::unique_ptr<x11::FrameQuestion> question;
    };
    std::map<int, Asked> m_asked;
};

} // namespace shell
