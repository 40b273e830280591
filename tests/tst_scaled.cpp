// Every window at the screen scale the test runs with (QT_SCALE_FACTOR, 1 or
// 2): the same layout as designed, the size times the scale in device pixels,
// every text whole and the pictures drawn by whole pixels.

#include "Probes.h"

#include "shell/components/Components.h"
#include "shell/description/Description.h"
#include "shell/window/Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QtTest>

#include <memory>
#include <optional>

using namespace shell;

namespace {

qreal scale()
{
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

std::optional<int> designed(const Node &node, const char *key)
{
    for (const Setting &setting : node.settings)
        if (setting.key == QLatin1String(key))
            return setting.value.integer;
    return std::nullopt;
}

// The components of a window as its description places them.
std::vector<Node> designedComponents(const TForm *form)
{
    const QString resource = QStringLiteral(":/forms/T") + form->objectName().toUpper();
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no description %s", qPrintable(resource));
    return parseDescription(resource, QString::fromUtf8(file.readAll())).children;
}

QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

class ScaledTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_app = startProgram();
        QCOMPARE(Form2->devicePixelRatio(), scale());
    }

    void cleanupTestCase()
    {
        m_app.reset();
    }

    void dialupWindowIsScaledWhole()
    {
        QCOMPARE(Form2->size(), QSize(325, 295));
        const QImage shot = Form2->grab().toImage();
        QCOMPARE(shot.size(), QSize(qRound(325 * scale()), qRound(295 * scale())));
    }

    void windowKeepsItsLayout_data()
    {
        QTest::addColumn<TForm *>("form");
        for (TForm *form : TApplication::forms())
            QTest::newRow(qPrintable(form->objectName())) << form;
    }

    void windowKeepsItsLayout()
    {
        QFETCH(TForm *, form);
        form->ensurePolished();
        for (const Node &node : designedComponents(form)) {
            auto *widget = form->findChild<QWidget *>(node.name);
            if (!widget)
                continue;  // menus and other components that are not drawn
            const QString name = node.name;
            const QPoint at(designed(node, "Left").value_or(0), designed(node, "Top").value_or(0));
            QVERIFY2(widget->pos() == at, qPrintable(name + QStringLiteral(" moved")));
            QVERIFY2(form->rect().contains(widget->geometry()) || qobject_cast<TImage *>(widget),
                     qPrintable(name + QStringLiteral(" runs past its window")));

            const QFontMetricsF metrics(widget->font());
            if (auto *label = qobject_cast<TLabel *>(widget)) {
                // A label sized to its text keeps the designed width, give or
                // take the face's rounding (a few per cent for the stand-ins
                // of the large faces), and shows all of it.
                if (const auto width = designed(node, "Width"))
                    QVERIFY2(qAbs(label->width() - *width) <= qMax(3, *width * 3 / 100),
                             qPrintable(QStringLiteral("%1 is %2 wide, designed %3").arg(name).arg(label->width()).arg(*width)));
                QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width() && metrics.height() <= label->height(),
                         qPrintable(name + QStringLiteral(" clips its text")));
                // The bitmap face has strikes for one scale only.
                if (scale() != 1.0)
                    QVERIFY2(label->font().family() != QLatin1String("MS Sans Serif"), qPrintable(name));
            } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
                QVERIFY2(metrics.horizontalAdvance(plain(button->text())) + 6 <= button->width(),
                         qPrintable(name + QStringLiteral(" clips its caption")));
            } else if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget)) {
                QVERIFY2(widget->sizeHint().width() <= widget->width(), qPrintable(name + QStringLiteral(" clips its caption")));
            }
        }
    }

    void picturesAreDrawnByWholePixels_data()
    {
        windowKeepsItsLayout_data();
    }

    void picturesAreDrawnByWholePixels()
    {
        QFETCH(TForm *, form);
        const int factor = qRound(scale());
        if (factor != scale())
            QSKIP("a fractional scale cannot draw a picture by whole pixels");
        const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (TImage *image : form->findChildren<TImage *>()) {
            // Every picture pixel becomes a square of equal device pixels:
            // nothing smoothed across pixel edges, nothing shifted by half.
            const QRect shown = QRect(image->mapTo(form, image->pictureOffset()), image->picture().image().size())
                                    .intersected(image->geometry())
                                    .intersected(form->rect());
            QVERIFY(!shown.isEmpty());
            // Only where nothing stacked above covers it.
            QRegion visible(shown);
            const QObjectList &siblings = image->parentWidget()->children();
            for (qsizetype i = siblings.indexOf(image) + 1; i < siblings.size(); ++i)
                if (auto *above = qobject_cast<QWidget *>(siblings[i]); above && above->isVisibleTo(form))
                    visible -= QRect(above->mapTo(form, QPoint(0, 0)), above->size());
            int blurred = 0;
            for (const QRect &part : visible)
                for (int y = part.top(); y <= part.bottom(); ++y)
                    for (int x = part.left(); x <= part.right(); ++x) {
                        const QRgb first = shot.pixel(x * factor, y * factor);
                        for (int dy = 0; dy < factor; ++dy)
                            for (int dx = 0; dx < factor; ++dx)
                                blurred += shot.pixel(x * factor + dx, y * factor + dy) != first;
                    }
            QVERIFY2(blurred == 0, qPrintable(QStringLiteral("%1 has %2 blurred pixels").arg(image->objectName()).arg(blurred)));
        }
    }

private:
    std::unique_ptr<TApplication> m_app;
};

QTEST_MAIN(ScaledTest)
#include "tst_scaled.moc"
