#pragma once

#include "shell/description/Description.h"
#include "shell/window/Form.h"
#include "shell/loader/Handlers.h"

#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QSet>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace shell {

class FormBuilder;
class SettingReader;

// Builds one component of its kind from its object in the description,
// reading the settings that kind has.
using BuildComponent = void (*)(FormBuilder &builder, SettingReader &settings, const Node &node);

// All the program knows of a component kind beside its class: how it is
// built, and what the rest of the program needs of it.
struct ComponentKind
{
    BuildComponent build;
    // The class it builds.
    const QMetaObject *type;
    // The role it has for assistive technology, where the toolkit's own
    // answer for its base class would be wrong; NoRole keeps that answer.
    QAccessible::Role role = QAccessible::NoRole;
    // Drawn by the window beneath every other kind, in description order
    // (labels, pictures, bevels), rather than a window-drawn control.
    bool graphic = false;
    // What a component of the kind changes when its window reads right to
    // left; null when the style, asking the window, does it all.
    void (*readRightToLeft)(QWidget *component) = nullptr;
};
using ComponentKinds = std::map<QString, ComponentKind>;

// A face and the colour of the text drawn in it; no colour is the window's
// own text colour.
struct FontSetting
{
    QFont font;
    QColor colour;
};

// Turns a parsed description into a window: the window's own settings here,
// each component by the builder of its kind. What the components name of
// each other (menus, handlers, tab order) is bound once all exist.
class FormBuilder
{
public:
    FormBuilder(TForm *form, const Node &root, const HandlerTable &handlers, const ComponentKinds &kinds);
    void build();

    // For the component kinds.
    TForm *form() const { return m_form; }
    const QString &resource() const { return m_resource; }
    FontSetting readFont(SettingReader &r, const QFont &inherited);
    // Left, Top, Width and Height.
    QRect readPlace(SettingReader &r);
    void tabStop(SettingReader &r, const Node &node, QWidget *widget);
    void popupReference(SettingReader &r, const Node &node, QWidget *widget);
    void handlerReference(SettingReader &r, const Node &node, QObject *target);
    // A component's name is its own in the whole window.
    void claimName(const Node &node);
    void expectNoChildren(const Node &node) const;
    // What every visible component ends with: its name, Visible, and no
    // setting or child left unread.
    void finishWidget(SettingReader &r, const Node &node, QWidget *widget) const;

private:
    struct PendingReference
    {
        const Setting *setting;
        QString item;
        QObject *target;
    };

    void readForm(SettingReader &r);
    void buildComponent(const Node &node);
    // The kind of a component built here, by its class.
    const ComponentKind *kindOf(const QObject *component) const;
    void bindReferences();
    void arrangeTabOrder();

    TForm *m_form;
    const Node &m_root;
    const HandlerTable &m_handlers;
    const ComponentKinds &m_kinds;
    QString m_resource;
    TForm::Design m_design;
    QSet<QString> m_names;
    QSet<QString> m_boundHandlers;
    std::vector<PendingReference> m_references;
    std::vector<std::pair<int, QWidget *>> m_tabOrders;
};

} // namespace shell
