#pragma once

#include "shell/components/ImageComponent.h"
#include "shell/components/KeptLook.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QWidget>

// The component kinds a window description can hold. Each is a thin Qt
// widget with the behaviour the program's windows expect of it.

namespace shell {

class TLabel : public KeepsLook<QLabel>
{
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent);
    void setCaption(const QString &caption);  // the label takes the size of its text
};

class TButton : public KeepsLook<QPushButton>
{
    Q_OBJECT
public:
    explicit TButton(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;  // Enter presses the focused button
};

class TEdit : public KeepsLook<QLineEdit>
{
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent);

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;
};

class TCheckBox : public KeepsLook<QCheckBox>
{
    Q_OBJECT
public:
    explicit TCheckBox(QWidget *parent);
    void setHint(const QString &hint) { m_hint = hint; }
    QString hint() const { return m_hint; }

protected:
    bool event(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    QString m_hint;
};

// Breaks `text` into lines no wider than `width` pixels in `font`, at spaces
// where possible; a single word wider than the width is broken inside.
QString wrapToWidth(const QString &text, const QFont &font, int width);

class TRadioButton : public KeepsLook<QRadioButton>
{
    Q_OBJECT
public:
    explicit TRadioButton(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;  // arrows move through the group
    void focusInEvent(QFocusEvent *event) override;
    // The whole component answers a click, not only its mark and caption.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    void updateTabStops();
};

class TFilterComboBox : public KeepsLook<QComboBox>
{
    Q_OBJECT
public:
    explicit TFilterComboBox(QWidget *parent);
    void setFilter(const QString &filter);
    void showPopup() override;
    // The entries of the drop-down read right to left, still aligned left.
    void readRightToLeft();
};

struct FilterEntry
{
    QString description;
    QString mask;
};
// Splits a filter ("Text|mask|Text|mask") into its entries; a description
// with no bar after it is not an entry.
QList<FilterEntry> parseFilter(const QString &filter);

// A lowered frame: one line in the shadow colour along the top and the
// left, one in the highlight colour along the bottom and the right.
class TBevel : public KeepsLook<QWidget>
{
    Q_OBJECT
public:
    explicit TBevel(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TProgressBar : public KeepsLook<QProgressBar>
{
    Q_OBJECT
public:
    explicit TProgressBar(QWidget *parent);
};

class TPopupMenu : public QMenu
{
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget *parent);
};

class TMenuItem : public QAction
{
    Q_OBJECT
public:
    explicit TMenuItem(QObject *parent);
};

// A component that only records the visual-style request; nothing is drawn.
class TXPManifest : public QObject
{
    Q_OBJECT
public:
    explicit TXPManifest(QObject *parent) : QObject(parent) {}
};


} // namespace shell
