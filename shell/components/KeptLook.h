#pragma once

#include <QPalette>

class QEvent;
class QWidget;

namespace shell {

// A window beneath a modal one is disabled, which takes its input away, and
// inactive; it keeps the look it had in use all the same. The program's
// style draws its components as in use, and these keep its colours so.
// Nothing in the program disables anything else.

// Gives the palette the colours in use for the disabled and the inactive
// groups too; true when that changed it.
bool keepLookInUse(QPalette &palette);

// The same for the window's own palette, where it differs.
void keepLookWhenDisabled(QWidget *window);

// Answers a component's or window's change of input (QEvent::EnabledChange)
// when its look stays the same: the toolkit's own answer would draw it
// again. True when it has, and the toolkit's answer is to be skipped;
// false for any other event, and for a component whose look or doing does
// change: the one under the pointer shows or loses its hover, a button
// held down comes up, an open drop-down closes.
bool lookKeptThrough(QEvent *event, QWidget *component);

// A component that keeps its look through a change of input.
template<class Widget>
class KeepsLook : public Widget
{
public:
    using Widget::Widget;

protected:
    void changeEvent(QEvent *event) override
    {
        if (!lookKeptThrough(event, this))
            Widget::changeEvent(event);
    }
};

} // namespace shell
