// Draws the status lamps and the program icon.  Run once after changing the
// artwork and commit the PNGs; the build only packs the committed files.
//
//   draw_icons <output folder>     (writes <folder>/*.png)

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cstdio>

namespace {

QImage blankImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A round panel lamp: dark bezel, a body lit from the upper left and a small
// glint, so that the four states differ by colour and still read as lamps.
QImage drawLamp(const QColor &colour)
{
    const int size = 24;
    QImage image = blankImage(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF bezel(1.0, 1.0, 22.0, 22.0);
    QLinearGradient bezelShade(bezel.topLeft(), bezel.bottomRight());
    bezelShade.setColorAt(0.0, QColor(0x9a, 0x9a, 0x9a));
    bezelShade.setColorAt(1.0, QColor(0x30, 0x30, 0x30));
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.0));
    p.setBrush(bezelShade);
    p.drawEllipse(bezel);

    const QRectF body(3.5, 3.5, 17.0, 17.0);
    QRadialGradient light(QPointF(9.5, 9.0), 11.0);
    light.setColorAt(0.0, colour.lighter(150));
    light.setColorAt(0.55, colour);
    light.setColorAt(1.0, colour.darker(170));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(body);

    QRadialGradient glint(QPointF(9.0, 8.5), 3.5);
    glint.setColorAt(0.0, QColor(255, 255, 255, 210));
    glint.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(glint);
    p.drawEllipse(QRectF(5.5, 5.0, 7.0, 7.0));
    return image;
}

// The program icon: a train of strobe pulses under a lit LED on a dark panel.
QImage drawProgramIcon()
{
    const int size = 128;
    QImage image = blankImage(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF panel(4.0, 4.0, 120.0, 120.0);
    QLinearGradient panelShade(panel.topLeft(), panel.bottomLeft());
    panelShade.setColorAt(0.0, QColor(0x1f, 0x3b, 0x5c));
    panelShade.setColorAt(1.0, QColor(0x0b, 0x16, 0x26));
    p.setPen(QPen(QColor(0x5b, 0x7f, 0xa6), 3.0));
    p.setBrush(panelShade);
    p.drawRoundedRect(panel, 22.0, 22.0);

    // Light spreading from the LED.
    const QPointF led(64.0, 44.0);
    QRadialGradient halo(led, 40.0);
    halo.setColorAt(0.0, QColor(255, 244, 190, 200));
    halo.setColorAt(0.4, QColor(255, 214, 90, 90));
    halo.setColorAt(1.0, QColor(255, 200, 60, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(led, 40.0, 40.0);

    QRadialGradient body(led - QPointF(4.0, 4.0), 16.0);
    body.setColorAt(0.0, Qt::white);
    body.setColorAt(0.6, QColor(255, 236, 150));
    body.setColorAt(1.0, QColor(240, 170, 30));
    p.setBrush(body);
    p.setPen(QPen(QColor(120, 80, 10), 2.0));
    p.drawEllipse(led, 14.0, 14.0);

    // Three pulses: width, pause, width - what the program edits.
    QPainterPath pulses;
    const double base = 104.0;
    const double top = 76.0;
    pulses.moveTo(14.0, base);
    const double starts[] = {26.0, 54.0, 82.0};
    for (double x : starts) {
        pulses.lineTo(x, base);
        pulses.lineTo(x, top);
        pulses.lineTo(x + 16.0, top);
        pulses.lineTo(x + 16.0, base);
    }
    pulses.lineTo(114.0, base);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x4d, 0xe0, 0xff), 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(pulses);
    return image;
}

bool save(const QImage &image, const QDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "draw_icons: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icons <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = save(drawLamp(QColor(0x8c, 0x92, 0x98)), out, QStringLiteral("led_disconn.png"));
    ok = save(drawLamp(QColor(0x1e, 0xc8, 0x3c)), out, QStringLiteral("led_on.png")) && ok;
    ok = save(drawLamp(QColor(0xff, 0xa8, 0x00)), out, QStringLiteral("led_unsaved.png")) && ok;
    ok = save(drawLamp(QColor(0xe8, 0x1c, 0x1c)), out, QStringLiteral("led_red.png")) && ok;
    ok = save(drawProgramIcon(), out, QStringLiteral("orv_favicon_128.png")) && ok;
    return ok ? 0 : 1;
}
