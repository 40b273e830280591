#pragma once

#include "shell/components/Components.h"
#include "shell/window/Placement.h"
#include "shell/base/LoadError.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace shell {

// Looks a component up by the name of the member it is stored in.
#define SHELL_FIND(Member) component(Member, QStringLiteral(#Member))

// A top-level window built from its description by the loader. Its class
// name in capitals names the description resource (TForm2 -> ":/forms/TFORM2").
class TForm : public QWidget
{
    Q_OBJECT
public:
    enum class BorderStyle { Dialog, None, ToolWindow };
    enum class BiDiMode { LeftToRight, RightToLeftNoAlign };

    // What the description says of the window itself, beside its title,
    // font and components.
    struct Design
    {
        QSize clientSize;
        QPoint position;  // where it opens unless centred on the screen
        BorderStyle borderStyle = BorderStyle::Dialog;
        bool closeBox = false;
        bool screenCenter = false;
        BiDiMode biDiMode = BiDiMode::LeftToRight;
        TPopupMenu *popupMenu = nullptr;
        QList<QWidget *> tabOrder;  // the tab stops, in order
    };
    // Takes the kind of window the design asks for, before the loader builds
    // the components, and the rest of the design once it has.
    void applyKind(const Design &design);
    void applyDesign(const Design &design);

    ~TForm() override;

    // Hides once the system lets it be hidden without harm (Platform::beforeHide).
    void setVisible(bool visible) override;

    // The four operations of every handler (with QWidget::show and hide of
    // a component): open modally and close.
    void ShowModal();
    void Close();

    bool isModal() const { return m_modal; }
    bool closePending() const { return m_modal && m_closeRequested; }
    QString resourceName() const { return m_resource; }
    BorderStyle borderStyle() const { return m_design.borderStyle; }
    bool hasCloseBox() const { return m_design.closeBox; }
    QSize clientSize() const { return m_design.clientSize; }
    QList<QWidget *> tabOrder() const { return m_design.tabOrder; }
    TPopupMenu *popupMenu() const { return m_design.popupMenu; }

    // Shows the window (placed the first time) and gives the focus to the
    // component that held it last, or the first tab stop.
    void showPlaced();
    // Moves the window by `shift` with its desktop: on screen, or where it
    // comes back when it is shown again.
    void shiftWithDesktop(const QPoint &shift)
    {
        if (m_leftAt)
            *m_leftAt += shift;
        if (isVisible())
            move(pos() + shift);
    }
    // Creates the window's native window and learns its frame ahead of its
    // first show, so that opening it later costs less.
    void prepare();

    // The first shown window becomes an ordinary window; the others are
    // dialogs of the window beneath them.
    void makeMainWindow();

    // Checked, typed lookup of a component; throws LoadError naming it.
    template<class T>
    void component(T *&member, const QString &name)
    {
        member = findChild<T *>(name);
        if (!member)
            throw LoadError(m_resource, 0, name, QStringLiteral("no %1 of this name in the description")
                                                    .arg(QLatin1String(T::staticMetaObject.className())
                                                             .mid(QStringLiteral("shell::").size())));
    }

    // The focus moved to `now`: a window remembers the component the user
    // left it on, to give it the focus back at the next opening.
    static void focusMoved(QWidget *now);

    static bool readsRightToLeft(BiDiMode mode, const QLocale &locale);
    // The texts of the window and its components read right to left.
    bool readsRightToLeftText() const { return m_rightToLeftReading; }

protected:
    // An empty window until the loader has built it from its description.
    explicit TForm(const QString &resource);

    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // Places the window for its first show; true when it is to be shown
    // with centre gravity (FrameWatch::show).
    bool placeForFirstShow();
    // The outer rectangle the window would have with its client area at
    // `client`, with the frame its kind was last drawn with.
    QRect outerRectAt(const QPoint &client);
    void hideAndRelease();
    void readRightToLeft();
    QWidget *focusTarget() const;

    QString m_resource;
    Design m_design;
    bool m_rightToLeftReading = false;
    bool m_placed = false;
    FrameWatch m_frameWatch;
    // Where the client area was when the window was last hidden.
    std::optional<QPoint> m_leftAt;
    bool m_modal = false;
    bool m_closeRequested = false;
    QPointer<QWidget> m_lastFocus;
};

} // namespace shell
