#include "shell/loader/ComponentKinds.h"

#include "shell/components/Components.h"
#include "shell/pictures/PictureDecoding.h"
#include "shell/description/SettingReader.h"

#include <QPalette>

namespace shell {

namespace {

void setTextColour(QWidget *widget, const QColor &colour)
{
    if (!colour.isValid())
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void buildLabel(FormBuilder &b, SettingReader &r, const Node &node)
{
    auto *label = new TLabel(b.form());
    const FontSetting font = b.readFont(r, b.form()->font());
    label->setFont(font.font);
    setTextColour(label, font.colour);
    label->setCaption(r.string(QStringLiteral("Caption")));
    b.popupReference(r, node, label);
    label->move(b.readPlace(r).topLeft());  // a label keeps the size of its text
    b.finishWidget(r, node, label);
}

void buildButton(FormBuilder &b, SettingReader &r, const Node &node)
{
    auto *button = new TButton(b.form());
    button->setText(r.string(QStringLiteral("Caption")));
    b.tabStop(r, node, button);
    b.handlerReference(r, node, button);
    button->setGeometry(b.readPlace(r));
    b.finishWidget(r, node, button);
}

void buildEdit(FormBuilder &b, SettingReader &r, const Node &node)
{
    auto *edit = new TEdit(b.form());
    b.tabStop(r, node, edit);
    edit->setGeometry(b.readPlace(r));
    b.finishWidget(r, node, edit);
}

void buildCheckBox(FormBuilder &b, SettingReader &r, const Node &node)
{
    auto *box = new TCheckBox(b.form());
    box->setText(r.string(QStringLiteral("Caption")));
    box->setChecked(r.boolean(QStringLiteral("Checked"), false));
    const QString hint = r.string(QStringLiteral("Hint"));
    box->setHint(r.boolean(QStringLiteral("ShowHint"), false) ? hint : QString());
    box->setAccessibleDescription(hint);
    b.popupReference(r, node, box);
    b.tabStop(r, node, box);
    box->setGeometry(b.readPlace(r));
    b.finishWidget(r, node, box);
}

void buildRadioButton(FormBuilder &b, SettingReader &r, const Node &node)
{
    auto *radio = new TRadioButton(b.form());
    radio->setText(r.string(QStringLiteral("Caption")));
    b.tabStop(r, node, radio);
    radio->setGeometry(b.readPlace(r));
    b.finishWidget(r, node, radio);
}

void buildFilterComboBox(FormBuilder &b, SettingReader &r, const Node &node)
{
    auto *list = new TFilterComboBox(b.form());
    list->setFilter(r.string(QStringLiteral("Filter")));
    b.tabStop(r, node, list);
    list->setGeometry(b.readPlace(r));
    b.finishWidget(r, node, list);
}

void buildImage(FormBuilder &b, SettingReader &r, const Node &node)
{
    auto *image = new TImage(b.form());
    const Setting *file = r.find(QStringLiteral("Picture"));
    if (!file || file->value.kind != Value::String)
        throw LoadError(b.resource(), file ? file->value.line : node.line, node.name + QStringLiteral(".Picture"),
                        QStringLiteral("a picture file name in quotes is required"));
    try {
        image->setPicture(file->value.text);
    } catch (const PictureError &e) {
        r.fail(*file, QStringLiteral("\"%1\": %2").arg(file->value.text, QString::fromUtf8(e.what())));
    }
    image->setCenter(r.boolean(QStringLiteral("Center"), false));
    const bool autoSize = r.boolean(QStringLiteral("AutoSize"), false);
    b.popupReference(r, node, image);
    const QRect place = b.readPlace(r);
    image->setPlace(place, autoSize);
    b.finishWidget(r, node, image);
}

void buildBevel(FormBuilder &b, SettingReader &r, const Node &node)
{
    auto *bevel = new TBevel(b.form());
    bevel->setGeometry(b.readPlace(r));
    b.finishWidget(r, node, bevel);
}

void buildProgressBar(FormBuilder &b, SettingReader &r, const Node &node)
{
    auto *bar = new TProgressBar(b.form());
    bar->setValue(r.integer(QStringLiteral("Position"), 0, 0, 100));
    r.integer(QStringLiteral("TabOrder"), 0, 0);  // never a tab stop, whatever its order
    bar->setGeometry(b.readPlace(r));
    b.finishWidget(r, node, bar);
}

void buildPopupMenu(FormBuilder &b, SettingReader &r, const Node &node)
{
    auto *menu = new TPopupMenu(b.form());
    menu->setObjectName(node.name);
    r.finish(node.kind);
    for (const Node &entry : node.children) {
        if (entry.kind != QLatin1String("TMenuItem"))
            throw LoadError(b.resource(), entry.line, entry.name,
                            QStringLiteral("a menu holds only TMenuItem entries"));
        b.claimName(entry);
        SettingReader er(b.resource(), entry);
        auto *item = new TMenuItem(menu);
        item->setObjectName(entry.name);
        const QString caption = er.string(QStringLiteral("Caption"));
        if (caption == QLatin1String("-"))
            item->setSeparator(true);
        else
            item->setText(caption);
        b.handlerReference(er, entry, item);
        menu->addAction(item);
        er.finish(entry.kind);
        b.expectNoChildren(entry);
    }
}

void buildXPManifest(FormBuilder &b, SettingReader &r, const Node &node)
{
    (new TXPManifest(b.form()))->setObjectName(node.name);
    r.finish(node.kind);
    b.expectNoChildren(node);
}

} // namespace

const ComponentKinds &componentKinds()
{
    // A field and the drop-down lay out their text themselves.
    const auto fieldRightToLeft = [](QWidget *component) {
        auto *edit = static_cast<TEdit *>(component);
        edit->setLayoutDirection(Qt::RightToLeft);
        edit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    };
    const auto listRightToLeft = [](QWidget *component) { static_cast<TFilterComboBox *>(component)->readRightToLeft(); };
    static const ComponentKinds kinds = {
        {QStringLiteral("TBevel"), {buildBevel, &TBevel::staticMetaObject, QAccessible::Grouping, true}},
        {QStringLiteral("TButton"), {buildButton, &TButton::staticMetaObject}},
        {QStringLiteral("TCheckBox"), {buildCheckBox, &TCheckBox::staticMetaObject}},
        {QStringLiteral("TEdit"), {buildEdit, &TEdit::staticMetaObject, QAccessible::NoRole, false, fieldRightToLeft}},
        {QStringLiteral("TFilterComboBox"),
         {buildFilterComboBox, &TFilterComboBox::staticMetaObject, QAccessible::NoRole, false, listRightToLeft}},
        {QStringLiteral("TImage"), {buildImage, &TImage::staticMetaObject, QAccessible::Graphic, true}},
        {QStringLiteral("TLabel"), {buildLabel, &TLabel::staticMetaObject, QAccessible::NoRole, true}},
        {QStringLiteral("TPopupMenu"), {buildPopupMenu, &TPopupMenu::staticMetaObject}},
        {QStringLiteral("TProgressBar"), {buildProgressBar, &TProgressBar::staticMetaObject}},
        {QStringLiteral("TRadioButton"), {buildRadioButton, &TRadioButton::staticMetaObject}},
        {QStringLiteral("TXPManifest"), {buildXPManifest, &TXPManifest::staticMetaObject}},
    };
    return kinds;
}

} // namespace shell
