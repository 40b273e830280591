#pragma once

#include "Description.h"
#include "Form.h"
#include "Handlers.h"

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
using ComponentKinds = std::map<QString, BuildComponent>;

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
