#include "shell/loader/FormBuilder.h"

#include "shell/components/Components.h"
#include "shell/base/ErrorReport.h"
#include "shell/fonts/Fonts.h"
#include "shell/description/SettingReader.h"

#include <QAbstractButton>
#include <QAction>

#include <algorithm>

namespace shell {

namespace {

const QStringList &colourNames()
{
    static const QStringList names = {QStringLiteral("clWindowText"), QStringLiteral("clBlack"),
                                      QStringLiteral("clWhite"), QStringLiteral("clRed"), QStringLiteral("clBlue")};
    return names;
}

// The colour of a name in colourNames(); none for the window's text colour.
QColor namedColour(const QString &name)
{
    static const std::map<QString, QColor> colours = {
        {QStringLiteral("clBlack"), Qt::black}, {QStringLiteral("clWhite"), Qt::white},
        {QStringLiteral("clRed"), Qt::red},     {QStringLiteral("clBlue"), Qt::blue},
    };
    const auto it = colours.find(name);
    return it == colours.end() ? QColor() : it->second;
}

} // namespace

FormBuilder::FormBuilder(TForm *form, const Node &root, const HandlerTable &handlers, const ComponentKinds &kinds)
    : m_form(form), m_root(root), m_handlers(handlers), m_kinds(kinds), m_resource(form->resourceName())
{
}

void FormBuilder::build()
{
    if (m_root.kind.toUpper() != m_resource)
        throw LoadError(m_resource, m_root.line, m_root.name,
                        QStringLiteral("the window class %1 does not match the resource").arg(m_root.kind));
    m_form->setObjectName(m_root.name);
    SettingReader reader(m_resource, m_root);
    readForm(reader);
    m_form->applyKind(m_design);
    for (const Node &child : m_root.children)
        buildComponent(child);
    reader.finish(QStringLiteral("a window"));
    bindReferences();
    arrangeTabOrder();
    // Labels, pictures and bevels lie beneath every other kind.
    for (QObject *child : m_form->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            if (const ComponentKind *kind = kindOf(w); !kind || !kind->graphic)
                w->raise();
    m_form->applyDesign(m_design);
    if (m_form->readsRightToLeftText())
        for (QWidget *w : m_form->findChildren<QWidget *>())
            if (const ComponentKind *kind = kindOf(w); kind && kind->readRightToLeft)
                kind->readRightToLeft(w);
}

const ComponentKind *FormBuilder::kindOf(const QObject *component) const
{
    for (const auto &[name, kind] : m_kinds)
        if (component->metaObject() == kind.type)
            return &kind;
    return nullptr;
}

void FormBuilder::readForm(SettingReader &r)
{
    m_form->setWindowTitle(r.string(QStringLiteral("Caption")));
    m_design.clientSize = QSize(r.integer(QStringLiteral("ClientWidth"), 0, 1, 4096),
                                r.integer(QStringLiteral("ClientHeight"), 0, 1, 4096));
    if (m_design.clientSize.isEmpty())
        throw LoadError(m_resource, m_root.line, m_root.name,
                        QStringLiteral("ClientWidth and ClientHeight are required"));
    const QString style = r.choice(QStringLiteral("BorderStyle"),
                                   {QStringLiteral("bsDialog"), QStringLiteral("bsNone"), QStringLiteral("bsToolWindow")},
                                   QStringLiteral("bsDialog"));
    m_design.borderStyle = style == QLatin1String("bsNone")         ? TForm::BorderStyle::None
                         : style == QLatin1String("bsToolWindow") ? TForm::BorderStyle::ToolWindow
                                                                  : TForm::BorderStyle::Dialog;
    const QStringList icons = r.set(QStringLiteral("BorderIcons"), {QStringLiteral("biSystemMenu"),
                                                                    QStringLiteral("biMinimize"),
                                                                    QStringLiteral("biMaximize")});
    // A dialog frame has no minimize or maximize box, and no frame has no box at all.
    m_design.closeBox = icons.contains(QStringLiteral("biSystemMenu"))
                     && m_design.borderStyle != TForm::BorderStyle::None;
    m_design.screenCenter = r.choice(QStringLiteral("Position"),
                                     {QStringLiteral("poScreenCenter"), QStringLiteral("poDesigned")},
                                     QStringLiteral("poDesigned"))
                         == QLatin1String("poScreenCenter");
    m_design.position = QPoint(r.integer(QStringLiteral("Left"), 0), r.integer(QStringLiteral("Top"), 0));
    r.choice(QStringLiteral("Color"), {QStringLiteral("clBtnFace")}, QStringLiteral("clBtnFace"));
    const bool rtl = r.choice(QStringLiteral("BiDiMode"),
                              {QStringLiteral("bdLeftToRight"), QStringLiteral("bdRightToLeftNoAlign")},
                              QStringLiteral("bdLeftToRight"))
                  == QLatin1String("bdRightToLeftNoAlign");
    r.boolean(QStringLiteral("ParentBiDiMode"), true);
    m_design.biDiMode = rtl ? TForm::BiDiMode::RightToLeftNoAlign : TForm::BiDiMode::LeftToRight;
    m_form->setFont(readFont(r, defaultFont()).font);
    if (const Setting *menu = r.reference(QStringLiteral("PopupMenu")))
        m_references.push_back({menu, m_root.name + QStringLiteral(".PopupMenu"), m_form});
}

FontSetting FormBuilder::readFont(SettingReader &r, const QFont &inherited)
{
    const QString face = r.string(QStringLiteral("Font.Name"), QStringLiteral("MS Sans Serif"));
    const Setting *faceSetting = r.find(QStringLiteral("Font.Name"));
    if (faceSetting && !isKnownFace(face))
        r.fail(*faceSetting, QStringLiteral("unknown face \"%1\"").arg(face));
    const int height = r.integer(QStringLiteral("Font.Height"), -11, -200, -1);
    r.choice(QStringLiteral("Font.Charset"), {QStringLiteral("DEFAULT_CHARSET"), QStringLiteral("RUSSIAN_CHARSET")},
             QStringLiteral("DEFAULT_CHARSET"));
    r.set(QStringLiteral("Font.Style"), {});
    const QColor colour =
        namedColour(r.choice(QStringLiteral("Font.Color"), colourNames(), QStringLiteral("clWindowText")));
    if (!faceSetting && height == -11)
        return {inherited, colour};
    return {faceFont(face, -height), colour};
}

QRect FormBuilder::readPlace(SettingReader &r)
{
    return QRect(r.integer(QStringLiteral("Left"), 0), r.integer(QStringLiteral("Top"), 0),
                 r.integer(QStringLiteral("Width"), 0, 0, 4096), r.integer(QStringLiteral("Height"), 0, 0, 4096));
}

void FormBuilder::claimName(const Node &node)
{
    if (m_names.contains(node.name))
        throw LoadError(m_resource, node.line, node.name, QStringLiteral("a second component of this name"));
    m_names.insert(node.name);
}

void FormBuilder::buildComponent(const Node &node)
{
    if (node.name == m_root.name)
        throw LoadError(m_resource, node.line, node.name, QStringLiteral("a second component of this name"));
    claimName(node);
    SettingReader r(m_resource, node);
    const auto kind = m_kinds.find(node.kind);
    if (kind == m_kinds.end())
        throw LoadError(m_resource, node.line, node.name, QStringLiteral("unknown component kind %1").arg(node.kind));
    kind->second.build(*this, r, node);
}

void FormBuilder::expectNoChildren(const Node &node) const
{
    if (!node.children.empty())
        throw LoadError(m_resource, node.children.front().line, node.children.front().name,
                        QStringLiteral("%1 cannot hold other components").arg(node.kind));
}

void FormBuilder::finishWidget(SettingReader &r, const Node &node, QWidget *widget) const
{
    widget->setObjectName(node.name);
    if (!r.boolean(QStringLiteral("Visible"), true))
        widget->setVisible(false);
    r.finish(node.kind);
    expectNoChildren(node);
}

void FormBuilder::tabStop(SettingReader &r, const Node &node, QWidget *widget)
{
    const Setting *s = r.find(QStringLiteral("TabOrder"));
    const int order = s ? r.integer(QStringLiteral("TabOrder"), 0, 0, 1000) : 1000 + int(m_tabOrders.size());
    for (const auto &[existing, other] : m_tabOrders)
        if (existing == order)
            throw LoadError(m_resource, s->value.line, node.name + QStringLiteral(".TabOrder"),
                            QStringLiteral("%1 is also the tab order of %2").arg(order).arg(other->objectName()));
    m_tabOrders.emplace_back(order, widget);
}

void FormBuilder::popupReference(SettingReader &r, const Node &node, QWidget *widget)
{
    if (const Setting *s = r.reference(QStringLiteral("PopupMenu")))
        m_references.push_back({s, node.name + QStringLiteral(".PopupMenu"), widget});
}

void FormBuilder::handlerReference(SettingReader &r, const Node &node, QObject *target)
{
    const Setting *s = r.reference(QStringLiteral("OnClick"));
    if (!s)
        return;
    const auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                                 [&](const auto &entry) { return entry.first == s->value.text; });
    if (it == m_handlers.end())
        throw LoadError(m_resource, s->value.line, node.name + QStringLiteral(".OnClick"),
                        QStringLiteral("%1 has no handler %2").arg(m_root.kind, s->value.text));
    m_boundHandlers.insert(s->value.text);
    const Handler handler = it->second;
    auto run = [handler] { invoke(handler); };
    if (auto *button = qobject_cast<QAbstractButton *>(target))
        QObject::connect(button, &QAbstractButton::clicked, button, run);
    else if (auto *action = qobject_cast<QAction *>(target))
        QObject::connect(action, &QAction::triggered, action, run);
}

void FormBuilder::bindReferences()
{
    for (const PendingReference &ref : m_references) {
        auto *menu = m_form->findChild<TPopupMenu *>(ref.setting->value.text);
        if (!menu)
            throw LoadError(m_resource, ref.setting->value.line, ref.item,
                            QStringLiteral("no TPopupMenu named %1").arg(ref.setting->value.text));
        if (ref.target == m_form) {
            m_design.popupMenu = menu;
            continue;
        }
        auto *widget = static_cast<QWidget *>(ref.target);
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                         [widget, menu](const QPoint &pos) { menu->popup(widget->mapToGlobal(pos)); });
    }
    for (const auto &[name, handler] : m_handlers)
        if (!m_boundHandlers.contains(name))
            throw LoadError(m_resource, m_root.line, name,
                            QStringLiteral("the handler is bound to no event in the description"));
}

void FormBuilder::arrangeTabOrder()
{
    std::sort(m_tabOrders.begin(), m_tabOrders.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QWidget *previous = nullptr;
    for (const auto &[order, widget] : m_tabOrders) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
        m_design.tabOrder << widget;
    }
}

} // namespace shell
