#include "FormLoader.h"

#include "Components.h"
#include "ErrorReport.h"
#include "Fonts.h"
#include "Form.h"

#include <QAbstractButton>
#include <QAction>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <climits>
#include <map>

namespace shell {

namespace {

// setting that nothing read as unknown for the object's kind.
class Reader
{
public:
    Reader(const QString &resource, const Node &node) : m_resource(resource), m_node(node) {}

    const Setting *find(const QString &key)
    {
        for (const Setting &s : m_node.settings) {
            if (s.key == key) {
                m_used.insert(key);
                return &s;
            }
        }
        return nullptr;
    }

    [[noreturn]] void fail(const Setting &s, const QString &message) const
    {
        throw LoadError(m_resource, s.value.line, m_node.name + QLatin1Char('.') + s.key, message);
    }

    int integer(const QString &key, int fallback, int min = INT_MIN, int max = INT_MAX)
    {
        const Setting *s = find(key);
        if (!s)
            return fallback;
        if (s->value.kind != Value::Integer)
            fail(*s, QStringLiteral("expected a whole number"));
        if (s->value.integer < min || s->value.integer > max)
            fail(*s, QStringLiteral("%1 is out of range %2 to %3").arg(s->value.integer).arg(min).arg(max));
        return s->value.integer;
    }

    QString string(const QString &key, const QString &fallback = QString())
    {
        const Setting *s = find(key);
        if (!s)
            return fallback;
        if (s->value.kind != Value::String)
            fail(*s, QStringLiteral("expected a \"string\""));
        return s->value.text;
    }

    QString choice(const QString &key, const QStringList &allowed, const QString &fallback)
    {
        const Setting *s = find(key);
        if (!s)
            return fallback;
        if (s->value.kind != Value::Identifier || !allowed.contains(s->value.text))
            fail(*s, QStringLiteral("expected one of %1").arg(allowed.join(QStringLiteral(", "))));
        return s->value.text;
    }

    bool boolean(const QString &key, bool fallback)
    {
        return choice(key, {QStringLiteral("false"), QStringLiteral("true")},
                      fallback ? QStringLiteral("true") : QStringLiteral("false"))
            == QLatin1String("true");
    }

    QStringList set(const QString &key, const QStringList &allowed)
    {
        const Setting *s = find(key);
        if (!s)
            return {};
        if (s->value.kind != Value::Set)
            fail(*s, QStringLiteral("expected a [set]"));
        for (const QString &member : s->value.set)
            if (!allowed.contains(member))
                fail(*s, QStringLiteral("'%1' is not one of %2").arg(member, allowed.join(QStringLiteral(", "))));
        return s->value.set;
    }

    // A name of something else: a component or a handler.
    const Setting *reference(const QString &key)
    {
        const Setting *s = find(key);
        if (s && s->value.kind != Value::Identifier)
            fail(*s, QStringLiteral("expected a name"));
        return s;
    }

    void finish(const QString &kind) const
    {
        for (const Setting &s : m_node.settings)
            if (!m_used.contains(s.key))
                fail(s, QStringLiteral("unknown setting for %1").arg(kind));
    }

private:
    QString m_resource;
    const Node &m_node;
    QSet<QString> m_used;
};

QColor namedColour(const QString &name)
{
    static const std::map<QString, QColor> colours = {
        {QStringLiteral("clBlack"), Qt::black}, {QStringLiteral("clWhite"), Qt::white},
        {QStringLiteral("clRed"), Qt::red},     {QStringLiteral("clBlue"), Qt::blue},
    };
    const auto it = colours.find(name);
    return it == colours.end() ? QColor() : it->second;
}

const QStringList &colourNames()
{
    static const QStringList names = {QStringLiteral("clWindowText"), QStringLiteral("clBlack"),
                                      QStringLiteral("clWhite"), QStringLiteral("clRed"), QStringLiteral("clBlue")};
    return names;
}

} // namespace


// Turns a parsed description into the window's components.
class FormBuilder
{
public:
    FormBuilder(TForm *form, const Node &root, const HandlerTable &handlers)
        : m_form(form), m_root(root), m_handlers(handlers), m_res(form->m_resource)
    {
    }

    void build()
    {
        if (m_root.kind.toUpper() != m_res)
            throw LoadError(m_res, m_root.line, m_root.name,
                            QStringLiteral("the window class %1 does not match the resource").arg(m_root.kind));
        m_form->setObjectName(m_root.name);
        Reader reader(m_res, m_root);
        readForm(reader);
        for (const Node &child : m_root.children)
            buildComponent(child);
        reader.finish(QStringLiteral("a window"));
        bindReferences();
        arrangeTabOrder();
        // Labels, pictures and bevels lie beneath every other kind.
        for (QObject *child : m_form->children())
            if (auto *w = qobject_cast<QWidget *>(child); w && !isGraphicComponent(w) && !w->isWindow())
                w->raise();
    }

private:
    struct PendingReference
    {
        QString resource;
        const Setting *setting;
        QString item;
        QObject *target;
    };

    void readForm(Reader &r)
    {
        m_form->setWindowTitle(r.string(QStringLiteral("Caption")));
        m_form->m_clientSize = QSize(r.integer(QStringLiteral("ClientWidth"), 0, 1, 4096),
                                     r.integer(QStringLiteral("ClientHeight"), 0, 1, 4096));
        if (m_form->m_clientSize.isEmpty())
            throw LoadError(m_res, m_root.line, m_root.name, QStringLiteral("ClientWidth and ClientHeight are required"));
        const QString style = r.choice(QStringLiteral("BorderStyle"),
                                       {QStringLiteral("bsDialog"), QStringLiteral("bsNone"), QStringLiteral("bsToolWindow")},
                                       QStringLiteral("bsDialog"));
        m_form->m_borderStyle = style == QLatin1String("bsNone")         ? TForm::BorderStyle::None
                              : style == QLatin1String("bsToolWindow") ? TForm::BorderStyle::ToolWindow
                                                                       : TForm::BorderStyle::Dialog;
        const QStringList icons = r.set(QStringLiteral("BorderIcons"), {QStringLiteral("biSystemMenu"),
                                                                        QStringLiteral("biMinimize"),
                                                                        QStringLiteral("biMaximize")});
        // A dialog frame has no minimize or maximize box, and no frame has no box at all.
        m_form->m_closeBox = icons.contains(QStringLiteral("biSystemMenu"))
                          && m_form->m_borderStyle != TForm::BorderStyle::None;
        m_form->m_screenCenter = r.choice(QStringLiteral("Position"),
                                          {QStringLiteral("poScreenCenter"), QStringLiteral("poDesigned")},
                                          QStringLiteral("poDesigned"))
                              == QLatin1String("poScreenCenter");
        m_form->m_designPosition = QPoint(r.integer(QStringLiteral("Left"), 0), r.integer(QStringLiteral("Top"), 0));
        r.choice(QStringLiteral("Color"), {QStringLiteral("clBtnFace")}, QStringLiteral("clBtnFace"));
        const bool rtl = r.choice(QStringLiteral("BiDiMode"),
                                  {QStringLiteral("bdLeftToRight"), QStringLiteral("bdRightToLeftNoAlign")},
                                  QStringLiteral("bdLeftToRight"))
                      == QLatin1String("bdRightToLeftNoAlign");
        r.boolean(QStringLiteral("ParentBiDiMode"), true);
        m_form->m_biDiMode = rtl ? TForm::BiDiMode::RightToLeftNoAlign : TForm::BiDiMode::LeftToRight;
        m_form->setFont(readFont(r, defaultFont()));
        if (const Setting *menu = r.reference(QStringLiteral("PopupMenu")))
            m_references.push_back({m_res, menu, m_root.name + QStringLiteral(".PopupMenu"), m_form});
    }

    QFont readFont(Reader &r, const QFont &inherited)
    {
        const QString face = r.string(QStringLiteral("Font.Name"), QStringLiteral("MS Sans Serif"));
        const Setting *faceSetting = r.find(QStringLiteral("Font.Name"));
        if (faceSetting && !isKnownFace(face))
            r.fail(*faceSetting, QStringLiteral("unknown face \"%1\"").arg(face));
        const int height = r.integer(QStringLiteral("Font.Height"), -11, -200, -1);
        r.choice(QStringLiteral("Font.Charset"), {QStringLiteral("DEFAULT_CHARSET"), QStringLiteral("RUSSIAN_CHARSET")},
                 QStringLiteral("DEFAULT_CHARSET"));
        r.set(QStringLiteral("Font.Style"), {});
        m_colour = r.choice(QStringLiteral("Font.Color"), colourNames(), QStringLiteral("clWindowText"));
        if (!faceSetting && height == -11)
            return inherited;
        return faceFont(face, -height);
    }

    void buildComponent(const Node &node)
    {
        if (m_names.contains(node.name) || node.name == m_root.name)
            throw LoadError(m_res, node.line, node.name, QStringLiteral("a second component of this name"));
        m_names.insert(node.name);
        Reader r(m_res, node);
        QWidget *widget = nullptr;
        bool autoSize = false;
        const QString &kind = node.kind;
        if (kind == QLatin1String("TPopupMenu")) {
            buildMenu(node, r);
            return;
        }
        if (kind == QLatin1String("TXPManifest")) {
            (new TXPManifest(m_form))->setObjectName(node.name);
            r.finish(kind);
            expectNoChildren(node);
            return;
        }
        if (kind == QLatin1String("TLabel")) {
            auto *label = new TLabel(m_form);
            label->setFont(readFont(r, m_form->font()));
            setColour(label, m_colour);
            label->setCaption(r.string(QStringLiteral("Caption")));
            popupReference(r, node, label);
            widget = label;
        } else if (kind == QLatin1String("TButton")) {
            auto *button = new TButton(m_form);
            button->setText(r.string(QStringLiteral("Caption")));
            tabOrder(r, node, button);
            handlerReference(r, node, button);
            widget = button;
        } else if (kind == QLatin1String("TEdit")) {
            widget = new TEdit(m_form);
            tabOrder(r, node, widget);
        } else if (kind == QLatin1String("TCheckBox")) {
            auto *box = new TCheckBox(m_form);
            box->setText(r.string(QStringLiteral("Caption")));
            box->setChecked(r.boolean(QStringLiteral("Checked"), false));
            const QString hint = r.string(QStringLiteral("Hint"));
            box->setHint(r.boolean(QStringLiteral("ShowHint"), false) ? hint : QString());
            box->setAccessibleDescription(hint);
            popupReference(r, node, box);
            tabOrder(r, node, box);
            widget = box;
        } else if (kind == QLatin1String("TRadioButton")) {
            auto *radio = new TRadioButton(m_form);
            radio->setText(r.string(QStringLiteral("Caption")));
            tabOrder(r, node, radio);
            widget = radio;
        } else if (kind == QLatin1String("TFilterComboBox")) {
            auto *list = new TFilterComboBox(m_form);
            list->setFilter(r.string(QStringLiteral("Filter")));
            tabOrder(r, node, list);
            widget = list;
        } else if (kind == QLatin1String("TImage")) {
            auto *image = new TImage(m_form);
            const Setting *file = r.find(QStringLiteral("Picture"));
            if (!file || file->value.kind != Value::String)
                throw LoadError(m_res, file ? file->value.line : node.line, node.name + QStringLiteral(".Picture"),
                                QStringLiteral("a picture file name in quotes is required"));
            try {
                image->setPicture(resourcePicture(file->value.text));
            } catch (const PictureError &e) {
                r.fail(*file, QStringLiteral("\"%1\": %2").arg(file->value.text, QString::fromUtf8(e.what())));
            }
            image->setCenter(r.boolean(QStringLiteral("Center"), false));
            autoSize = r.boolean(QStringLiteral("AutoSize"), false);
            popupReference(r, node, image);
            widget = image;
        } else if (kind == QLatin1String("TBevel")) {
            widget = new TBevel(m_form);
        } else if (kind == QLatin1String("TProgressBar")) {
            auto *bar = new TProgressBar(m_form);
            bar->setValue(r.integer(QStringLiteral("Position"), 0, 0, 100));
            r.integer(QStringLiteral("TabOrder"), 0, 0);  // never a tab stop, whatever its order
            widget = bar;
        } else {
            throw LoadError(m_res, node.line, node.name, QStringLiteral("unknown component kind %1").arg(kind));
        }
        widget->setObjectName(node.name);
        const QRect place(r.integer(QStringLiteral("Left"), 0), r.integer(QStringLiteral("Top"), 0),
                          r.integer(QStringLiteral("Width"), 0, 0, 4096), r.integer(QStringLiteral("Height"), 0, 0, 4096));
        if (auto *label = qobject_cast<TLabel *>(widget))
            label->move(place.topLeft());  // a label keeps the size of its text
        else if (auto *image = qobject_cast<TImage *>(widget); image && autoSize)
            image->setGeometry(QRect(place.topLeft(), image->picture().image().size()));
        else
            widget->setGeometry(place);
        if (!r.boolean(QStringLiteral("Visible"), true))
            widget->setVisible(false);
        r.finish(kind);
        expectNoChildren(node);
    }

    void buildMenu(const Node &node, Reader &r)
    {
        auto *menu = new TPopupMenu(m_form);
        menu->setObjectName(node.name);
        r.finish(node.kind);
        for (const Node &entry : node.children) {
            if (entry.kind != QLatin1String("TMenuItem"))
                throw LoadError(m_res, entry.line, entry.name, QStringLiteral("a menu holds only TMenuItem entries"));
            if (m_names.contains(entry.name))
                throw LoadError(m_res, entry.line, entry.name, QStringLiteral("a second component of this name"));
            m_names.insert(entry.name);
            Reader er(m_res, entry);
            auto *item = new TMenuItem(menu);
            item->setObjectName(entry.name);
            const QString caption = er.string(QStringLiteral("Caption"));
            if (caption == QLatin1String("-"))
                item->setSeparator(true);
            else
                item->setText(caption);
            handlerReference(er, entry, item);
            menu->addAction(item);
            er.finish(entry.kind);
            expectNoChildren(entry);
        }
    }

    void expectNoChildren(const Node &node)
    {
        if (!node.children.empty())
            throw LoadError(m_res, node.children.front().line, node.children.front().name,
                            QStringLiteral("%1 cannot hold other components").arg(node.kind));
    }

    static void setColour(QWidget *widget, const QString &name)
    {
        const QColor colour = namedColour(name);
        if (!colour.isValid())
            return;
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, colour);
        widget->setPalette(palette);
    }

    void tabOrder(Reader &r, const Node &node, QWidget *widget)
    {
        const Setting *s = r.find(QStringLiteral("TabOrder"));
        const int order = s ? r.integer(QStringLiteral("TabOrder"), 0, 0, 1000) : 1000 + int(m_tabOrders.size());
        for (const auto &[existing, other] : m_tabOrders)
            if (existing == order)
                throw LoadError(m_res, s->value.line, node.name + QStringLiteral(".TabOrder"),
                                QStringLiteral("%1 is also the tab order of %2").arg(order).arg(other->objectName()));
        m_tabOrders.emplace_back(order, widget);
    }

    void popupReference(Reader &r, const Node &node, QWidget *widget)
    {
        if (const Setting *s = r.reference(QStringLiteral("PopupMenu")))
            m_references.push_back({m_res, s, node.name + QStringLiteral(".PopupMenu"), widget});
    }

    void handlerReference(Reader &r, const Node &node, QObject *target)
    {
        const Setting *s = r.reference(QStringLiteral("OnClick"));
        if (!s)
            return;
        const auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                                     [&](const auto &entry) { return entry.first == s->value.text; });
        if (it == m_handlers.end())
            throw LoadError(m_res, s->value.line, node.name + QStringLiteral(".OnClick"),
                            QStringLiteral("%1 has no handler %2").arg(m_root.kind, s->value.text));
        m_boundHandlers.insert(s->value.text);
        const Handler handler = it->second;
        auto run = [handler] { invoke(handler); };
        if (auto *button = qobject_cast<QAbstractButton *>(target))
            QObject::connect(button, &QAbstractButton::clicked, button, run);
        else if (auto *action = qobject_cast<QAction *>(target))
            QObject::connect(action, &QAction::triggered, action, run);
    }

    void bindReferences()
    {
        for (const PendingReference &ref : m_references) {
            auto *menu = m_form->findChild<TPopupMenu *>(ref.setting->value.text);
            if (!menu)
                throw LoadError(ref.resource, ref.setting->value.line, ref.item,
                                QStringLiteral("no TPopupMenu named %1").arg(ref.setting->value.text));
            if (ref.target == m_form) {
                m_form->m_popupMenu = menu;
                continue;
            }
            auto *widget = static_cast<QWidget *>(ref.target);
            widget->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                             [widget, menu](const QPoint &pos) { menu->popup(widget->mapToGlobal(pos)); });
        }
        for (const auto &[name, handler] : m_handlers)
            if (!m_boundHandlers.contains(name))
                throw LoadError(m_res, m_root.line, name,
                                QStringLiteral("the handler is bound to no event in the description"));
    }

    void arrangeTabOrder()
    {
        std::sort(m_tabOrders.begin(), m_tabOrders.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        QWidget *previous = nullptr;
        for (const auto &[order, widget] : m_tabOrders) {
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
            m_form->m_tabOrder << widget;
        }
    }

    TForm *m_form;
    const Node &m_root;
    const HandlerTable &m_handlers;
    QString m_res;
    QString m_colour;
    QSet<QString> m_names;
    QSet<QString> m_boundHandlers;
    std::vector<PendingReference> m_references;
    std::vector<std::pair<int, QWidget *>> m_tabOrders;
};

void loadForm(TForm *form, const Node &root, const HandlerTable &handlers)
{
    FormBuilder(form, root, handlers).build();
}

} // namespace shell
