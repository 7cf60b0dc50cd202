// The scalable icon must show what the 128-pixel icon shows: drawn at 128
// pixels it may differ only where edges are smoothed differently.
//
//   icon_test <icon.svg> <icon.png>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

namespace {

// Mean of |red| + |green| + |blue| + |alpha| differences, 0 to 1020.
double meanDifference(const QImage &a, const QImage &b)
{
    long long sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                   + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return static_cast<double>(sum) / (a.width() * a.height());
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_test <icon.svg> <icon.png>\n");
        return 2;
    }
    const QImage png = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_ARGB32);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (png.isNull() || !svg.isValid()) {
        std::fprintf(stderr, "icon_test: cannot read the icons\n");
        return 1;
    }
    QImage drawn(png.size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    svg.render(&painter);
    painter.end();

    // Smoothing alone stays near 2; a moved shape or another colour is far above.
    const double kLimit = 8.0;
    const double difference = meanDifference(png, drawn);
    std::printf("icons differ by %.2f on average (limit %.1f)\n", difference, kLimit);
    return difference <= kLimit ? 0 : 1;
}
