#include "ProgramStyle.h"

#include "Form.h"

#include <QPainter>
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
    // A window beneath a modal one is disabled, so that it takes no input,
    // but it keeps the look it had in use (its palette does the same for
    // colours). Nothing else in the windows is ever disabled. It shows no
    // hover either: the pointer is not its to have.
    template<class Draw>
    static void drawInUse(const QStyleOption *option, const QWidget *widget, Draw draw)
    {
        if (!option || !widget || widget->isEnabled() || !qobject_cast<const TForm *>(widget->window())) {
            draw();
            return;
        }
        // The option is the caller's, lent for this call; it is given back as it came.
        auto *lent = const_cast<QStyleOption *>(option);
        const QStyle::State state = lent->state;
        lent->state = (state | State_Enabled) & ~State_MouseOver;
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
