#include "shell/components/Components.h"

#include "shell/fonts/Fonts.h"
#include "shell/base/Platform.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QtMath>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

namespace shell {

TLabel::TLabel(QWidget *parent) : KeepsLook<QLabel>(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop | Qt::AlignAbsolute);
    setWordWrap(false);
    setMargin(0);
    setIndent(0);
}

void TLabel::setCaption(const QString &caption)
{
    setText(caption);
    // Rounded up: an outline face has fractional widths, and rounding down
    // would clip the last pixels of the text.
    const QFontMetricsF metrics(font());
    resize(qCeil(metrics.horizontalAdvance(caption)), qCeil(metrics.height()));
}

namespace {

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// An X server sends a held key as pairs of release and press with one
// timestamp (Platform::heldKeysComeAsPairs). Qt marks such a press as a repeat only if it is already queued
// when the release is handled, which a busy machine does not ensure; the
// timestamp tells it all the same.
class EnterReleases : public QObject
{
public:
    EnterReleases()
    {
        if (platform().heldKeysComeAsPairs())
            QCoreApplication::instance()->installEventFilter(this);
    }
    bool repeats(const QKeyEvent *press) const
    {
        return press->isAutoRepeat() || (m_last && press->timestamp() == m_last);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && event->spontaneous()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (isEnter(key))
                m_last = key->timestamp();
        }
        return false;
    }

private:
    quint64 m_last = 0;
};

const EnterReleases &enterReleases()
{
    static EnterReleases *releases = new EnterReleases;
    return *releases;
}

} // namespace

// Buttons, the list and option buttons have no context menu of their own,
// and a right click on them does not reach the window's menu either: only
// the background and the components that name the menu show it.
TButton::TButton(QWidget *parent) : KeepsLook<QPushButton>(parent)
{
    setAutoDefault(false);
    setDefault(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    enterReleases();
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event) && !enterReleases().repeats(event)) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

TEdit::TEdit(QWidget *parent) : KeepsLook<QLineEdit>(parent)
{
    // Text typed, pasted or dropped in characters the built-in faces lack is
    // drawn from the desktop's fonts. The field has laid its text out by the
    // time it tells of the change, before it is drawn: should the fonts come
    // in only now, it lays the text out again with them.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (bringInFontsFor(text, font())) {
            QEvent change(QEvent::FontChange);
            QCoreApplication::sendEvent(this, &change);
        }
    });
}

void TEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // An input method's text being composed is drawn in the field before it
    // becomes the field's text.
    bringInFontsFor(event->preeditString() + event->commitString(), font());
    QLineEdit::inputMethodEvent(event);
}

TCheckBox::TCheckBox(QWidget *parent) : KeepsLook<QCheckBox>(parent) {}

QString wrapToWidth(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '))) {
        QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(candidate) <= width || (line.isEmpty() && word.isEmpty())) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = word;
        while (metrics.horizontalAdvance(line) > width && line.size() > 1) {
            qsizetype fit = line.size() - 1;
            while (fit > 1 && metrics.horizontalAdvance(line.left(fit)) > width)
                --fit;
            lines << line.left(fit);
            line = line.mid(fit);
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(QLatin1Char('\n'));
}

bool TCheckBox::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QCheckBox::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    // Beneath a modal window the component takes no mouse input, the
    // pointer resting on it included.
    if (m_hint.isEmpty() || !isEnabled()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Qt wraps a long plain tooltip at a fixed width of its own; the hint is
    // wrapped at the width of the screen the pointer is on instead.
    const QScreen *screen = QGuiApplication::screenAt(help->globalPos());
    if (!screen)
        screen = this->screen();
    const int frame = 2 * (style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth) + 4);
    const QString text = wrapToWidth(m_hint, QToolTip::font(), screen->geometry().width() - frame);
    QToolTip::showText(help->globalPos(), text, this, QRect(), 2500);
    return true;
}

TRadioButton::TRadioButton(QWidget *parent) : KeepsLook<QRadioButton>(parent)
{
    setContextMenuPolicy(Qt::PreventContextMenu);
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QAbstractButton::toggled, this, &TRadioButton::updateTabStops);
}

void TRadioButton::updateTabStops()
{
    // The option buttons of a window form one group; only the checked one
    // is reached with Tab.
    for (TRadioButton *button : parentWidget()->findChildren<TRadioButton *>(Qt::FindDirectChildrenOnly))
        button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioButton::focusInEvent(QFocusEvent *event)
{
    // Qt makes whichever option takes the focus the group's tab stop, even
    // an unchecked one given the focus by a right click; only the checked
    // option is one.
    QRadioButton::focusInEvent(event);
    updateTabStops();
}

void TRadioButton::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        step = 1;
        break;
    default:
        QRadioButton::keyPressEvent(event);
        return;
    }
    // The group in tab order: the focus chain holds the order the window set.
    QList<TRadioButton *> group;
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (auto *radio = qobject_cast<TRadioButton *>(w); radio && radio->parentWidget() == parentWidget()
                                                            && radio->isEnabled() && radio->isVisible())
            group << radio;
    group.prepend(this);
    if (group.size() > 1) {
        TRadioButton *next = group.at(step > 0 ? 1 : group.size() - 1);
        next->setChecked(true);
        next->setFocus(Qt::TabFocusReason);
    }
    event->accept();
}

TFilterComboBox::TFilterComboBox(QWidget *parent) : KeepsLook<QComboBox>(parent)
{
    setEditable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

QList<FilterEntry> parseFilter(const QString &filter)
{
    QList<FilterEntry> entries;
    QString rest = filter;
    while (rest.contains(QLatin1Char('|'))) {
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        FilterEntry entry;
        entry.description = rest.left(bar);
        rest.remove(0, bar + 1);
        const qsizetype maskBar = rest.indexOf(QLatin1Char('|'));
        if (maskBar >= 0) {
            entry.mask = rest.left(maskBar);
            rest.remove(0, maskBar + 1);
        } else {
            entry.mask = rest;
            rest.clear();
        }
        entries << entry;
    }
    return entries;
}

void TFilterComboBox::showPopup()
{
    QComboBox::showPopup();
    // The toolkit lays the list over the field's last row of pixels (or its
    // first, when the list opens above); it lies against the field instead.
    QWidget *list = view()->window();
    const QRect field(mapToGlobal(QPoint(0, 0)), size());
    QRect place = list->geometry();
    if (place.top() >= field.center().y())
        place.moveTop(field.bottom() + 1);
    else
        place.moveBottom(field.top() - 1);
    list->move(place.topLeft());
}

void TFilterComboBox::readRightToLeft()
{
    view()->setLayoutDirection(Qt::RightToLeft);
    for (int i = 0; i < count(); ++i)
        setItemData(i, int(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter), Qt::TextAlignmentRole);
}

void TFilterComboBox::setFilter(const QString &filter)
{
    clear();
    for (const FilterEntry &entry : parseFilter(filter))
        addItem(entry.description, entry.mask);
    setCurrentIndex(count() > 0 ? 0 : -1);
}

TBevel::TBevel(QWidget *parent) : KeepsLook<QWidget>(parent) {}

void TBevel::paintEvent(QPaintEvent *)
{
    if (width() < 1 || height() < 1)
        return;
    QPainter painter(this);
    const int right = width() - 1, bottom = height() - 1;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, right - 1, 0);
    painter.drawLine(0, 0, 0, bottom - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, 0, right, bottom);
}

TProgressBar::TProgressBar(QWidget *parent) : KeepsLook<QProgressBar>(parent)
{
    setRange(0, 100);
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
}

TPopupMenu::TPopupMenu(QWidget *parent) : QMenu(parent) {}

TMenuItem::TMenuItem(QObject *parent) : QAction(parent) {}

} // namespace shell
