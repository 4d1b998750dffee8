// The program's belt to its number routines' braces: after the application
// object adopted a comma-decimal locale, the C library's numbers are back
// in "C" while the other categories keep the user's locale.
#include "forms/numeric_locale.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QLocale>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "comma_locale.h"
#include "forms/graph_plot.h"
#include "qt_test_app.h"

namespace orvane {
namespace {

TEST(NumericLocale, TheCLibrarysNumbersReturnToCAfterTheToolkitAdoptedACommaLocale) {
  test::TestApp();
  const test::CommaLocaleScope locale;
  ASSERT_TRUE(locale.Ok());
  KeepNumbersInTheCLocale();
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 0.5);
  EXPECT_STREQ(text, "0.5");
  EXPECT_EQ(std::strtod("0.5", nullptr), 0.5);
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), test::kCommaLocale);
}

// The graph's tick labels are numbers too: under a German user locale
// (the toolkit's own, which its widgets take by default) they keep the
// point, as every number the plot's texts and data file show does.
TEST(NumericLocale, TheGraphsTickLabelsKeepTheDecimalPointUnderAGermanUserLocale) {
  test::TestApp();
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  {
    GraphPlot graph;
    QCustomPlot* plot = graph.Widget();
    plot->xAxis->setRange(0, 1.5);
    plot->yAxis->setRange(0, 0.03);
    plot->replot();
    const QVector<QString> x = plot->xAxis->tickVectorLabels();
    const QVector<QString> y = plot->yAxis->tickVectorLabels();
    ASSERT_FALSE(x.isEmpty());
    ASSERT_FALSE(y.isEmpty());
    bool fraction = false;
    for (const QVector<QString>* labels : {&x, &y})
      for (const QString& label : *labels) {
        EXPECT_FALSE(label.contains(',')) << label.toStdString();
        fraction |= label.contains('.');
      }
    EXPECT_TRUE(fraction) << "no tick label with a fraction";
  }
  QLocale::setDefault(before);
}

}  // namespace
}  // namespace orvane
