#include "shell/app/ProgramStyle.h"

#include "shell/window/Form.h"
#include "shell/components/KeptLook.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

namespace shell {

namespace {

// The toolkit's style with the program's own rules on top.
class ProgramStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    // The application's colours keep the look in use beneath a modal
    // window, for every component alike (KeptLook.h).
    void polish(QPalette &palette) override
    {
        QProxyStyle::polish(palette);
        keepLookInUse(palette);
    }
    using QProxyStyle::polish;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Tooltips appear after the pointer has rested for half a second.
        if (hint == SH_ToolTip_WakeUpDelay)
            return 500;
        // A drop-down list opens as a list below its field, not as a menu
        // over it.
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        drawInUse(option, widget, [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        drawInUse(option, widget, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        drawInUse(option, widget, [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
    }

    // In a window that reads right to left, texts the style draws keep
    // their place and alignment but read right to left.
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole) const override
    {
        const auto *widget = dynamic_cast<const QWidget *>(painter->device());
        const auto *form = widget ? qobject_cast<const TForm *>(widget->window()) : nullptr;
        if (form && form->readsRightToLeftText())
            flags = (flags & ~Qt::TextForceLeftToRight) | Qt::TextForceRightToLeft | Qt::AlignAbsolute;
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    }

private:
    // The state a component is drawn in. A window beneath a modal one is
    // disabled, so that it takes no input, but it keeps the look it had in
    // use (its palette does the same for colours). Nothing else in the
    // windows is ever disabled. It shows no hover either: the pointer is
    // not its to have. It is inactive too, which looks the same.
    // The style shows the focus of a button or a drop-down only once the
    // keyboard has moved it; until then they are drawn without it.
    // Drawn in the state that looks the same, a component takes the
    // drawings the style has kept from its earlier paints, instead of
    // making new ones.
    static State drawnState(State state, const QWidget *widget)
    {
        if (!widget->isEnabled() && qobject_cast<const TForm *>(widget->window()))
            state = (state | State_Enabled | State_Active) & ~State_MouseOver;
        if (!(state & State_KeyboardFocusChange)
            && (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QComboBox *>(widget)))
            state &= ~(State_HasFocus | State_Selected);
        return state;
    }

    template<class Draw>
    static void drawInUse(const QStyleOption *option, const QWidget *widget, Draw draw)
    {
        if (!option || !widget) {
            draw();
            return;
        }
        // The option is the caller's, lent for this call; it is given back as it came.
        auto *lent = const_cast<QStyleOption *>(option);
        const QStyle::State state = lent->state;
        lent->state = drawnState(state, widget);
        draw();
        lent->state = state;
    }
};

} // namespace

QStyle *createProgramStyle()
{
    return new ProgramStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

} // namespace shell
