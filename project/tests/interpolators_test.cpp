// Interpolators: ordered points and the frame, every curve's values at known points, the natural
// spline against a dense solve, the constrained spline on monotone data, both stored forms with
// damaged and hostile input, and values that stay finite on degenerate data.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "project/minterpolator.h"
#include "project/mparabolainterpolator.h"
#include "project/mspline.h"
#include "project/mwaveinterpolator.h"

namespace interpolators_test {
namespace {

using Orvantide::IPtr;

template <class T>
IPtr<T> make(std::initializer_list<MPoint> points)
{
    auto interpolator = IPtr<T>::adopt(new T);
    for (const MPoint& point : points)
        EXPECT_GE(interpolator->addPoint(point), 0);
    interpolator->prepare();
    return interpolator;
}

std::vector<double> xsOf(const MInterpolator& interpolator)
{
    std::vector<double> xs;
    for (int32_t i = 0; i < interpolator.countPoints(); ++i)
        xs.push_back(interpolator.getPoint(i)->getX());
    return xs;
}

// Counts change notices, to see that prepare announces.
class ChangeCounter : public CmObject {
public:
    void update(CmObject* sender, int32_t message) override
    {
        (void)sender;
        if (message == MInterpolator::kMessageChanged)
            ++count;
    }
    int32_t count = 0;
};

TEST(InterpolatorPoints, AddKeepsOrderAndRefusesTheSameX)
{
    auto linear = make<MLinearInterpolator>({{0, 0}, {1, 1}});
    EXPECT_EQ(linear->addPoint({0.5, 1}), 1);
    EXPECT_EQ(linear->addPoint({0.5, 0.3}), -1);
    EXPECT_EQ(linear->addPoint({-1, 0}), 0);
    EXPECT_EQ(linear->addPoint({2, 0}), 4);
    EXPECT_EQ(xsOf(*linear), (std::vector<double>{-1, 0, 0.5, 1, 2}));
    EXPECT_EQ(linear->getPoint(2)->getY(), 1.0) << "the refused point changed nothing";
    EXPECT_EQ(linear->getPoint(5), nullptr);
    EXPECT_EQ(linear->getPoint(-1), nullptr);
}

TEST(InterpolatorPoints, ReplaceRestoresTheOldPointWhenRefused)
{
    auto linear = make<MLinearInterpolator>({{0, 0}, {0.5, 0.5}, {1, 1}});
    EXPECT_EQ(linear->replacePoint(1, {1, 0.2}), -1);
    EXPECT_EQ(xsOf(*linear), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(linear->getPoint(1)->getY(), 0.5);
    EXPECT_EQ(linear->replacePoint(7, {0.2, 0}), -1);
    EXPECT_EQ(linear->replacePoint(1, {0.8, 0.1}), 1);
    EXPECT_EQ(linear->replacePointAtX(0.8, {0.25, 0.9}), 1);
    EXPECT_EQ(linear->replacePointAtX(0.3, {0.4, 0.9}), -1) << "no point at that x";
    EXPECT_EQ(linear->replaceMatchingPoint({0.25, 0.1}, {0.3, 0.3}), -1) << "y must match too";
    EXPECT_EQ(linear->replaceMatchingPoint({0.25, 0.9}, {0.3, 0.3}), 1);
    EXPECT_TRUE(linear->setYAtX({0.3, 0.6}));
    EXPECT_FALSE(linear->setYAtX({0.31, 0.6}));
    EXPECT_EQ(linear->getPoint(1)->getY(), 0.6);
    linear->removePoint(0);
    EXPECT_EQ(xsOf(*linear), (std::vector<double>{0.3, 1}));
}

TEST(InterpolatorPoints, CopyPointsSortsThemAndIgnoresNull)
{
    auto source = IPtr<MLinearInterpolator>::adopt(new MLinearInterpolator);
    for (const double x : {3.0, 1.0, 2.0, 1.0})
        source->appendPoint({x, x});
    auto target = make<MStepInterpolator>({{9, 9}});
    target->copyPointsFrom(nullptr);
    EXPECT_EQ(xsOf(*target), std::vector<double>{9});
    target->copyPointsFrom(source.get());
    EXPECT_EQ(xsOf(*target), (std::vector<double>{1, 2, 3}));
    target->copyPointsFrom(target.get());
    EXPECT_EQ(xsOf(*target), (std::vector<double>{1, 2, 3}));
}

TEST(InterpolatorFrame, RangesRescaleAndRefuseZeroWidth)
{
    auto linear = make<MLinearInterpolator>({{0, 0}, {0.5, 0.25}, {1, 1}});
    EXPECT_TRUE(linear->setXRange(0, 2));
    EXPECT_EQ(xsOf(*linear), (std::vector<double>{0, 1, 2}));
    EXPECT_FALSE(linear->setXRange(0, 2)) << "the same range";
    EXPECT_FALSE(linear->setXRange(3, 3)) << "a new range of zero width";
    EXPECT_TRUE(linear->setYRange(0, 4));
    EXPECT_EQ(linear->getPoint(1)->getY(), 1.0);
    EXPECT_TRUE(linear->shiftX(1));
    EXPECT_EQ(xsOf(*linear), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(linear->getXMax(), 2.0) << "shifting leaves the frame";
    linear->invertY();
    EXPECT_EQ(linear->getPoint(0)->getY(), 4.0);
    EXPECT_EQ(linear->getPoint(2)->getY(), 0.0);
    EXPECT_TRUE(linear->setLengths(4, 4));
    EXPECT_FALSE(linear->setLengths(4, 4));
    EXPECT_EQ(linear->getXMax(), 4.0);

    auto zero = IPtr<MLinearInterpolator>::adopt(new MLinearInterpolator);
    zero->computeBounds();
    EXPECT_GT(zero->getXMin(), zero->getXMax()) << "no points: an inverted frame";
    zero->appendPoint({2, 5});
    zero->computeBounds();
    EXPECT_EQ(zero->getXMin(), 2.0);
    EXPECT_FALSE(zero->setXRange(0, 1)) << "the old range has zero width";
    EXPECT_EQ(zero->getPoint(0)->getX(), 2.0);
}

TEST(InterpolatorFrame, FindSegmentFromAnyHint)
{
    auto linear = make<MLinearInterpolator>({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    struct Row {
        double x;
        int32_t hint;
        int32_t expected;
    };
    const Row rows[] = {
        {-5, 2, 0}, {0.5, 3, 0}, {1.5, 0, 1}, {2.5, -4, 2}, {3, 0, 2}, {3, 3, 3},
        {9, 1, 3},  {1, 0, 0},   {1, 1, 1},   {1, 3, 1},    {2.5, 99, 2},
    };
    for (const Row& row : rows) {
        int32_t hint = row.hint;
        EXPECT_TRUE(linear->findSegment(row.x, hint));
        EXPECT_EQ(hint, row.expected) << "x " << row.x << " hint " << row.hint;
    }
    auto empty = IPtr<MLinearInterpolator>::adopt(new MLinearInterpolator);
    int32_t hint = 0;
    EXPECT_FALSE(empty->findSegment(1, hint));
}

TEST(InterpolatorValues, EveryCurveAtKnownPoints)
{
    struct Row {
        const char* name;
        std::function<IPtr<MInterpolator>()> build;
        double x;
        double expected;
    };
    auto constant = [] {
        auto c = IPtr<MConstantInterpolator>::adopt(new MConstantInterpolator(0.3));
        return IPtr<MInterpolator>(c);
    };
    auto sine = [] {
        auto w = make<MSineInterpolator>({{0, 0}, {1, 0.5}});
        w->setPeriod(1);
        return IPtr<MInterpolator>(w);
    };
    auto square = [] {
        auto w = make<MSquareInterpolator>({{0, 0}, {1, 2}});
        w->setPeriod(1);
        w->setDuty(0.25);
        return IPtr<MInterpolator>(w);
    };
    auto triangle = [](double duty) {
        auto w = make<MTriangleInterpolator>({{0, 0}, {1, 1}});
        w->setPeriod(2);
        w->setDuty(duty);
        return IPtr<MInterpolator>(w);
    };
    auto parabola = [](bool root) {
        auto p = make<MParabolaInterpolator>({{0, 0}, {2, 4}});
        p->setRootShape(root);
        return IPtr<MInterpolator>(p);
    };
    const Row rows[] = {
        {"constant", constant, 17, 0.3},
        {"linear extends", [] { return IPtr<MInterpolator>(make<MLinearInterpolator>({{0, 0}, {1, 1}})); }, 2, 2},
        {"linear left", [] { return IPtr<MInterpolator>(make<MLinearInterpolator>({{0, 0}, {1, 1}, {2, 3}})); }, -1, -1},
        {"linear one point", [] { return IPtr<MInterpolator>(make<MLinearInterpolator>({{4, 0.7}})); }, 0, 0.7},
        {"linear none", [] { return IPtr<MInterpolator>(make<MLinearInterpolator>({})); }, 3, 0},
        {"step inside", [] { return IPtr<MInterpolator>(make<MStepInterpolator>({{0, 0.2}, {1, 0.8}})); }, 0.5, 0.2},
        {"step right", [] { return IPtr<MInterpolator>(make<MStepInterpolator>({{0, 0.2}, {1, 0.8}})); }, 3, 0.8},
        {"step left", [] { return IPtr<MInterpolator>(make<MStepInterpolator>({{0, 0.2}, {1, 0.8}})); }, -3, 0.2},
        {"power rising", [] { return IPtr<MInterpolator>(make<MPowerInterpolator>({{0, 0}, {0.5, 0.25}, {1, 1}})); }, 0.75, 0.5625},
        {"power falling", [] { return IPtr<MInterpolator>(make<MPowerInterpolator>({{0, 1}, {0.5, 0.25}, {1, 0}})); }, 0.75, 0.0625},
        {"power clamps", [] { return IPtr<MInterpolator>(make<MPowerInterpolator>({{0, 0}, {0.5, 0.25}, {1, 1}})); }, 3, 1},
        {"equal power", [] { return IPtr<MInterpolator>(make<MEqualPowerInterpolator>({{0, 0}, {0.5, 0.1}, {1, 1}})); }, 0.25, 0.5},
        {"spline none", [] { return IPtr<MInterpolator>(make<MSpline>({})); }, 0.3, 0.3},
        {"spline one", [] { return IPtr<MInterpolator>(make<MSpline>({{5, 5}})); }, 0.3, 0.3},
        {"spline two", [] { return IPtr<MInterpolator>(make<MSpline>({{0, 0}, {1, 2}})); }, 2, 4},
        {"spline three", [] { return IPtr<MInterpolator>(make<MSpline>({{0, 0}, {1, 1}, {2, 0}})); }, 0.5, 0.6875},
        {"spline at last", [] { return IPtr<MInterpolator>(make<MSpline>({{0, 0}, {1, 1}, {2, 0}})); }, 2, 0},
        {"constrained two", [] { return IPtr<MInterpolator>(make<MConstrainedSpline>({{0, 0}, {1, 2}})); }, 2, 4},
        {"sine quarter", sine, 0.25, 0.5},
        {"square f 0.2", square, 0.2, 2},
        {"square f 0.3", square, 0.3, -2},
        {"square f -0.2", square, -0.2, -2},
        {"square f -0.3", square, -0.3, 2},
        {"triangle peak", [&] { return triangle(0.5); }, 1, 1},
        {"triangle rising", [&] { return triangle(0.5); }, 0.5, 0.5},
        {"triangle falling", [&] { return triangle(0.5); }, 1.5, 0.5},
        {"triangle next period", [&] { return triangle(0.5); }, 2.5, 0.5},
        {"triangle before start", [&] { return triangle(0.5); }, -0.5, 0.5},
        {"triangle duty 0 start", [&] { return triangle(0); }, 4, 0},
        {"triangle duty 0 falls", [&] { return triangle(0); }, 0.5, 0.75},
        {"parabola", [&] { return parabola(false); }, 3, 9},
        {"parabola root", [&] { return parabola(true); }, 2, 4},
        {"parabola at anchor", [&] { return parabola(false); }, 0, 0},
        {"parabola none", [] { return IPtr<MInterpolator>(make<MParabolaInterpolator>({})); }, 3, 0},
    };
    for (const Row& row : rows) {
        const IPtr<MInterpolator> interpolator = row.build();
        EXPECT_NEAR(interpolator->getValue(row.x), row.expected, 1e-9) << row.name;
        EXPECT_NEAR(interpolator->valueAt(row.x), row.expected, 1e-9) << row.name;
        int32_t hint = 0;
        EXPECT_NEAR(interpolator->getValueHinted(row.x, hint), row.expected, 1e-9) << row.name;
    }
}

TEST(InterpolatorValues, DerivedFieldsAndSettings)
{
    auto rising = make<MPowerInterpolator>({{0, 0}, {0.5, 0.25}, {1, 1}});
    EXPECT_DOUBLE_EQ(rising->getExponent(), 2.0);
    EXPECT_FALSE(rising->isFalling());
    auto falling = make<MPowerInterpolator>({{0, 1}, {0.5, 0.25}, {1, 0}});
    EXPECT_TRUE(falling->isFalling());
    EXPECT_DOUBLE_EQ(falling->getExponent(), 2.0);
    auto equal = make<MEqualPowerInterpolator>({{0, 0}, {0.5, 0.9}, {1, 1}});
    EXPECT_NEAR(equal->getPoint(1)->getY(), std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(equal->getExponent(), 0.5, 1e-12);

    auto natural = make<MSpline>({{0, 0}, {1, 1}, {2, 0}});
    double k[4] = {};
    ASSERT_TRUE(natural->getCoefficients(1, k));
    EXPECT_DOUBLE_EQ(k[1], -1.5);
    EXPECT_FALSE(natural->getCoefficients(2, k));

    auto parabola = make<MParabolaInterpolator>({{0, 0}, {2, 4}});
    EXPECT_DOUBLE_EQ(parabola->getCoefficient(), 1.0);
    parabola->setRootShape(true);
    EXPECT_DOUBLE_EQ(parabola->getExponent(), 0.5);
    EXPECT_NEAR(parabola->getCoefficient(), 4 / std::sqrt(2.0), 1e-12);
    auto reversed = make<MParabolaInterpolator>({});
    reversed->appendPoint({2, 0});
    reversed->appendPoint({0, 4});
    reversed->prepare();
    EXPECT_DOUBLE_EQ(reversed->getCoefficient(), -1.0) << "anchored right of the second point";

    auto wave = make<MSineInterpolator>({{0, 0}, {1, 0.5}});
    wave->setPeriod(1);
    wave->addPhase(0.25);
    wave->setPeriod(2);
    EXPECT_DOUBLE_EQ(wave->getPhase(), 0.5);
    wave->setPeriod(0);
    EXPECT_DOUBLE_EQ(wave->getPeriod(), 2.0) << "a period must be positive";
    wave->scaleTime(0);
    EXPECT_DOUBLE_EQ(wave->getValue(0.3), 0.0) << "no period, no wave";
    wave->prepare();
    EXPECT_DOUBLE_EQ(wave->getPeriod(), MWaveInterpolator::kDefaultPeriod);
    EXPECT_NEAR(wave->getValue(60), -0.5, 1e-7) << "the default period at three quarters";

    auto counter = IPtr<ChangeCounter>::adopt(new ChangeCounter);
    natural->addDependent(counter.get());
    natural->prepare();
    natural->removeDependent(counter.get());
    EXPECT_EQ(counter->count, 1);
}

// The natural spline by a dense solve of its whole system, the ends' second derivatives 0.
std::vector<double> denseSecondDerivatives(const std::vector<double>& x, const std::vector<double>& y)
{
    const size_t size = x.size();
    std::vector<std::vector<double>> a(size, std::vector<double>(size + 1, 0.0));
    a[0][0] = 1;
    a[size - 1][size - 1] = 1;
    for (size_t i = 1; i + 1 < size; ++i) {
        const double h0 = x[i] - x[i - 1];
        const double h1 = x[i + 1] - x[i];
        a[i][i - 1] = h0;
        a[i][i] = 2 * (h0 + h1);
        a[i][i + 1] = h1;
        a[i][size] = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
    }
    for (size_t col = 0; col < size; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < size; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        std::swap(a[col], a[pivot]);
        for (size_t r = 0; r < size; ++r) {
            if (r == col)
                continue;
            const double f = a[r][col] / a[col][col];
            for (size_t c = col; c <= size; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    std::vector<double> m(size);
    for (size_t i = 0; i < size; ++i)
        m[i] = a[i][size] / a[i][i];
    return m;
}

TEST(Splines, NaturalSplineAgreesWithADenseSolve)
{
    std::mt19937 random(2718);
    std::uniform_real_distribution<double> step(0.05, 2.0);
    std::uniform_real_distribution<double> height(-3.0, 3.0);
    for (const int32_t count : {4, 5, 9, 40}) {
        auto spline = IPtr<MSpline>::adopt(new MSpline);
        std::vector<double> x, y;
        double at = -1.0;
        for (int32_t i = 0; i < count; ++i) {
            at += step(random);
            x.push_back(at);
            y.push_back(height(random));
            ASSERT_GE(spline->addPoint({x.back(), y.back()}), 0);
        }
        spline->prepare();
        const std::vector<double> m = denseSecondDerivatives(x, y);
        int32_t hint = 0;
        for (size_t i = 0; i + 1 < x.size(); ++i) {
            const double h = x[i + 1] - x[i];
            for (const double f : {0.0, 0.3, 0.71}) {
                const double t = x[i] + f * h;
                const double a = (x[i + 1] - t) / h;
                const double b = 1 - a;
                const double expected =
                    a * y[i] + b * y[i + 1] + ((a * a * a - a) * m[i] + (b * b * b - b) * m[i + 1]) * h * h / 6;
                EXPECT_NEAR(spline->getValueHinted(t, hint), expected, 1e-9) << count << " points, segment " << i;
            }
        }
        EXPECT_NEAR(spline->getValue(x.back()), y.back(), 1e-9);
        EXPECT_NEAR(spline->getValue(x.front()), y.front(), 1e-9) << "read from a high hint";
    }
}

TEST(Splines, ConstrainedSplineNeverOvershootsMonotoneData)
{
    auto flatEnd = make<MConstrainedSpline>({{0, 0}, {1, 1}, {2, 1}});
    double k[4] = {};
    ASSERT_TRUE(flatEnd->getCoefficients(1, k));
    EXPECT_NEAR(3 * k[0] * 1 + 2 * k[1] * 1 + k[2], 0.0, 1e-12) << "slope 0 at the middle point";
    flatEnd->computeBounds();
    for (double x = 1; x <= 2; x += 0.01)
        EXPECT_LE(flatEnd->getValue(x), 1.0 + 1e-12) << x;

    std::mt19937 random(31415);
    std::uniform_real_distribution<double> step(0.01, 1.5);
    for (int32_t run = 0; run < 20; ++run) {
        const bool rising = run % 2 == 0;
        auto spline = IPtr<MConstrainedSpline>::adopt(new MConstrainedSpline);
        double x = 0, y = 0;
        for (int32_t i = 0; i < 12; ++i) {
            ASSERT_GE(spline->addPoint({x, y}), 0);
            x += step(random);
            // Some flat steps: the harmonic mean must give slope 0 there.
            const double rise = i % 5 == 3 ? 0.0 : step(random);
            y += rising ? rise : -rise;
        }
        spline->computeBounds();
        spline->prepare();
        int32_t hint = 0;
        for (int32_t i = 0; i + 1 < spline->countPoints(); ++i) {
            const MPoint& p0 = *spline->getPoint(i);
            const MPoint& p1 = *spline->getPoint(i + 1);
            // The cubic in absolute x loses a few digits to cancellation.
            const double low = std::min(p0.getY(), p1.getY()) - 1e-7;
            const double high = std::max(p0.getY(), p1.getY()) + 1e-7;
            double previous = p0.getY();
            for (int32_t s = 0; s <= 16; ++s) {
                const double value = spline->getValueHinted(p0.getX() + (p1.getX() - p0.getX()) * s / 16, hint);
                EXPECT_GE(value, low) << "run " << run << " segment " << i;
                EXPECT_LE(value, high) << "run " << run << " segment " << i;
                EXPECT_TRUE(rising ? value >= previous - 1e-7 : value <= previous + 1e-7) << run << " " << i;
                previous = value;
            }
        }
        EXPECT_EQ(spline->getValue(x + 100), spline->getYMax());
        EXPECT_EQ(spline->getValue(-100), spline->getYMin());
    }
}

TEST(Splines, FramedSplineStaysInsideTheFrame)
{
    auto framed = make<MFramedSpline>({{0, 0}, {0.3, 1}, {0.6, 0}, {1, 1}});
    auto natural = make<MSpline>({{0, 0}, {0.3, 1}, {0.6, 0}, {1, 1}});
    int32_t outside = 0;
    for (double x = -1; x <= 2; x += 0.01) {
        const double value = framed->getValue(x);
        EXPECT_GE(value, 0.0) << x;
        EXPECT_LE(value, 1.0) << x;
        const double free = natural->getValue(x);
        if (free < 0.0 || free > 1.0)
            ++outside;
        else
            EXPECT_EQ(value, free) << x;
    }
    EXPECT_GT(outside, 0) << "the natural spline leaves the frame here";
}

TEST(Splines, CloneKeepsTheCoefficients)
{
    auto spline = make<MConstrainedSpline>({{0, 0}, {0.4, 0.3}, {0.7, 0.9}, {1, 1}});
    auto copy = IPtr<CmObject>::adopt(spline->clone());
    auto* cloned = castTo<MConstrainedSpline>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(cloned->isEqual(spline.get()));
    for (const double x : {0.1, 0.5, 0.9})
        EXPECT_EQ(cloned->getValue(x), spline->getValue(x));
    EXPECT_EQ(make<MSineInterpolator>({})->MWaveInterpolator::clone(), nullptr) << "abstract: no clone";
}

// ---- stored forms ----

std::string bytesOf(FMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

std::string archived(CmObject* object)
{
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(object));
    }
    return bytesOf(stream);
}

IPtr<CmObject> unarchived(const std::string& bytes, int32_t* error = nullptr)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
    stream.rewind();
    FObjectArchive reader(&stream, false);
    auto object = reader.readObject(MInterpolator::kClassName);
    if (error)
        *error = reader.getError();
    return object;
}

TEST(InterpolatorArchives, ClassRecordsAndCreationByName)
{
    struct Row {
        const char* name;
        const char* parent;
        bool creator;
    };
    const Row rows[] = {
        {"MInterpolator", "CmObject", false},          {"MWaveInterpolator", "MInterpolator", false},
        {"MPoint", "CmObject", true},                  {"MConstantInterpolator", "MInterpolator", true},
        {"MLinearInterpolator", "MInterpolator", true}, {"MStepInterpolator", "MInterpolator", true},
        {"MPowerInterpolator", "MInterpolator", true},  {"MEqualPowerInterpolator", "MPowerInterpolator", true},
        {"MSpline", "MInterpolator", true},             {"MFramedSpline", "MSpline", true},
        {"MConstrainedSpline", "MSpline", true},        {"MSineInterpolator", "MWaveInterpolator", true},
        {"MTriangleInterpolator", "MWaveInterpolator", true}, {"MSquareInterpolator", "MWaveInterpolator", true},
        {"MParabolaInterpolator", "MInterpolator", true},
    };
    const CmClassDictionary* dictionary = CmClassDictionary::instance();
    for (const Row& row : rows) {
        const CmClassInfo* info = dictionary->findClass(row.name);
        ASSERT_NE(info, nullptr) << row.name;
        EXPECT_TRUE(info->getParent() && info->getParent()->hasName(row.parent)) << row.name;
        EXPECT_EQ(info->getClassVersion(), 0) << row.name;
        auto made = dictionary->createObject(row.name);
        EXPECT_EQ(static_cast<bool>(made), row.creator) << row.name;
        if (made) {
            EXPECT_TRUE(made->isClass(row.name)) << row.name;
        }
    }
}

TEST(InterpolatorArchives, BinaryFormRoundTripsEveryClass)
{
    const std::vector<IPtr<MInterpolator>> originals = {
        make<MLinearInterpolator>({{0, 0.1}, {0.5, 0.7}, {1, 0.2}}),
        make<MStepInterpolator>({{0, 0.1}, {1, 0.2}}),
        make<MPowerInterpolator>({{0, 1}, {0.5, 0.25}, {1, 0}}),
        make<MEqualPowerInterpolator>({{0, 0}, {0.5, 0.5}, {1, 1}}),
        make<MSpline>({{0, 0}, {1, 1}, {2, 0}, {3, 2}}),
        make<MConstrainedSpline>({{0, 0}, {1, 1}, {2, 1}}),
        make<MParabolaInterpolator>({{0, 0}, {2, 4}}),
        make<MTriangleInterpolator>({{0, 0}, {1, 1}}),
    };
    for (const auto& original : originals) {
        ASSERT_TRUE(original->setRanges(-1, 3, -2, 5));
        original->prepare();
        const std::string bytes = archived(original.get());
        // The record's payload: the count, the points, the bounds.
        FMemoryStream payload;
        ASSERT_TRUE(payload.writeInt32(original->countPoints()));
        for (int32_t i = 0; i < original->countPoints(); ++i)
            ASSERT_TRUE(payload.writeDouble(original->getPoint(i)->getX()) &&
                        payload.writeDouble(original->getPoint(i)->getY()));
        for (const double bound : {-1.0, 3.0, -2.0, 5.0})
            ASSERT_TRUE(payload.writeDouble(bound));
        EXPECT_NE(bytes.find(bytesOf(payload)), std::string::npos) << original->getClassName();
        auto back = castTo<MInterpolator>(unarchived(bytes));
        ASSERT_TRUE(back) << original->getClassName();
        EXPECT_TRUE(back->isClass(original->getClassName()));
        EXPECT_TRUE(back->isEqual(original.get())) << original->getClassName();
        EXPECT_EQ(back->getXMin(), -1.0);
        EXPECT_EQ(back->getYMax(), 5.0);
        EXPECT_EQ(back->getValue(0.4), original->getValue(0.4)) << "prepared after reading";
        EXPECT_EQ(archived(back.get()), bytes);
    }
}

TEST(InterpolatorArchives, AttributeFormRoundTripsThroughXml)
{
    auto spline = make<MSpline>({{0, 0}, {0.25, 0.5}, {1, 1}});
    ASSERT_TRUE(spline->setYRange(0, 2));
    spline->prepare();
    auto tree = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(tree->setPlainObject("Curve", spline.get()));
    FMemoryStream text;
    {
        FAttributesXmlArchive writer(&text, true);
        ASSERT_TRUE(writer.writeAttributes("Curves", *tree));
    }
    text.rewind();
    auto readTree = IPtr<FAttributes>::adopt(new FAttributes);
    FAttributesXmlArchive reader(&text, false);
    ASSERT_TRUE(reader.readAttributes("Curves", *readTree)) << reader.getErrorText();
    auto back = castTo<MSpline>(readTree->getObject("Curve"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(spline.get()));
    EXPECT_EQ(back->getYMax(), 2.0);
    back->prepare();
    EXPECT_NEAR(back->getValue(0.6), spline->getValue(0.6), 1e-12);

    // Restoring appends after the points held; missing bounds keep the current ones.
    auto stored = IPtr<FAttributes>::adopt(new FAttributes);
    auto extra = make<MLinearInterpolator>({{2, 1}, {3, 0}});
    extra->computeBounds();
    ASSERT_TRUE(extra->storeAttributes(*stored));
    ASSERT_TRUE(stored->remove("XMin"));
    auto target = make<MLinearInterpolator>({{0, 0}, {1, 1}});
    ASSERT_TRUE(target->restoreAttributes(*stored));
    EXPECT_EQ(xsOf(*target), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(target->getXMin(), 0.0);
    EXPECT_EQ(target->getXMax(), 3.0);
}

TEST(InterpolatorArchives, EqualityIgnoresBoundsButNotClassOrPoints)
{
    auto a = make<MLinearInterpolator>({{0, 0}, {0.5, 0.5}});
    auto boundsOnly = make<MLinearInterpolator>({{0, 0}, {0.5, 0.5}});
    boundsOnly->computeBounds();
    ASSERT_EQ(boundsOnly->getXMax(), 0.5);
    EXPECT_TRUE(a->isEqual(boundsOnly.get()));
    EXPECT_TRUE(boundsOnly->isEqual(a.get()));
    EXPECT_FALSE(a->isEqual(make<MStepInterpolator>({{0, 0}, {0.5, 0.5}}).get())) << "another class";
    EXPECT_FALSE(a->isEqual(make<MLinearInterpolator>({{0, 0}, {0.5, 0.5 + 1e-6}}).get()));
    EXPECT_TRUE(a->isEqual(make<MLinearInterpolator>({{0, 0}, {0.5, 0.5 + 1e-12}}).get())) << "within the tolerance";
    EXPECT_FALSE(a->isEqual(make<MLinearInterpolator>({{0, 0}}).get()));
    EXPECT_FALSE(a->isEqual(nullptr));
}

TEST(InterpolatorBadInput, EveryTruncationIsRefusedAndNothingIsLost)
{
    const std::string whole = archived(make<MSpline>({{0, 0}, {1, 1}, {2, 0}}).get());
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        int32_t error = 0;
        EXPECT_FALSE(unarchived(whole.substr(0, cut), &error)) << "cut at " << cut;
        EXPECT_NE(error, FObjectArchiveBase::kNoError) << "cut at " << cut;
    }
}

// Reads the payload (as written by writeObject) into an existing interpolator directly.
bool readPayloadInto(MInterpolator& target, const std::vector<double>& values, int32_t count)
{
    FMemoryStream stream;
    EXPECT_TRUE(stream.writeInt32(count));
    for (const double value : values)
        EXPECT_TRUE(stream.writeDouble(value));
    stream.rewind();
    FObjectArchive reader(&stream, false);
    return target.readObject(reader);
}

TEST(InterpolatorBadInput, HostilePayloadsAreRefusedKeepingThePoints)
{
    const double nan = std::nan("");
    struct Row {
        const char* name;
        int32_t count;
        std::vector<double> values;
        bool orderedAccepts;
        bool parabolaAccepts;
    };
    const Row rows[] = {
        {"good", 2, {0, 0, 1, 1, 0, 1, 0, 1}, true, true},
        {"count past the stream", 100000000, {0, 0, 1, 1, 0, 1, 0, 1}, false, false},
        {"negative count", -1, {0, 1, 0, 1}, false, false},
        {"unsorted", 2, {1, 0, 0, 1, 0, 1, 0, 1}, false, true},
        {"repeated x", 2, {1, 0, 1, 1, 0, 1, 0, 1}, false, true},
        {"not a number", 2, {0, nan, 1, 1, 0, 1, 0, 1}, false, false},
        {"infinite bound", 1, {0, 0, 0, INFINITY, 0, 1}, false, false},
        {"bounds missing", 1, {0, 0, 0}, false, false},
    };
    for (const Row& row : rows) {
        auto linear = make<MLinearInterpolator>({{5, 5}, {6, 6}, {7, 7}});
        EXPECT_EQ(readPayloadInto(*linear, row.values, row.count), row.orderedAccepts) << row.name;
        if (!row.orderedAccepts) {
            EXPECT_EQ(xsOf(*linear), (std::vector<double>{5, 6, 7})) << row.name;
        }
        auto parabola = make<MParabolaInterpolator>({{5, 5}, {6, 6}});
        EXPECT_EQ(readPayloadInto(*parabola, row.values, row.count), row.parabolaAccepts) << row.name;
        if (!row.parabolaAccepts) {
            EXPECT_EQ(xsOf(*parabola), (std::vector<double>{5, 6})) << row.name;
        }
    }

    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    attributes->addListObject("Points", IPtr<CmObject>::adopt(new MPoint(1, 0)));
    attributes->addListObject("Points", IPtr<CmObject>::adopt(new MPoint(0.5, 0)));
    auto linear = make<MLinearInterpolator>({{0, 0}});
    EXPECT_FALSE(linear->restoreAttributes(*attributes)) << "out of order";
    EXPECT_EQ(xsOf(*linear), std::vector<double>{0});
    auto wave = make<MSineInterpolator>({});
    EXPECT_TRUE(wave->restoreAttributes(*attributes)) << "a tool shape keeps its given order";
    EXPECT_EQ(xsOf(*wave), (std::vector<double>{1, 0.5}));
}

TEST(InterpolatorBadInput, DegenerateDataGivesFiniteValues)
{
    std::vector<std::pair<std::string, IPtr<MInterpolator>>> cases;
    // Middle points on the frame's edges and outside it, and frames without width.
    for (const MPoint& middle : {MPoint(0.5, 0), MPoint(0, 0.5), MPoint(1, 0.5), MPoint(0.5, 1), MPoint(0.5, 3),
                                MPoint(0.5, -1)}) {
        cases.emplace_back("power", make<MPowerInterpolator>({{-1, 0}, middle, {2, 1}}));
        cases.emplace_back("falling power", make<MPowerInterpolator>({{-1, 1}, middle, {2, 0}}));
    }
    auto flatFrame = make<MPowerInterpolator>({});
    for (const MPoint& point : {MPoint(0, 0), MPoint(0, 0.5), MPoint(0, 1)})
        flatFrame->appendPoint(point);
    ASSERT_TRUE(flatFrame->setXRange(0, 0) == false);
    flatFrame->computeBounds();
    flatFrame->prepare();
    cases.emplace_back("zero-width power frame", flatFrame);
    auto repeated = [](IPtr<MInterpolator> interpolator) {
        for (const MPoint& point : {MPoint(0, 0), MPoint(1, 1), MPoint(1, 2), MPoint(1, 3), MPoint(2, 0)})
            interpolator->appendPoint(point);
        interpolator->prepare();
        return interpolator;
    };
    cases.emplace_back("linear repeated x", repeated(IPtr<MInterpolator>::adopt(new MLinearInterpolator)));
    cases.emplace_back("spline repeated x", repeated(IPtr<MInterpolator>::adopt(new MSpline)));
    cases.emplace_back("constrained repeated x", repeated(IPtr<MInterpolator>::adopt(new MConstrainedSpline)));
    auto pair = IPtr<MInterpolator>::adopt(new MSpline);
    pair->appendPoint({1, 0});
    pair->appendPoint({1, 1});
    pair->prepare();
    cases.emplace_back("spline two points at one x", pair);
    auto triangle = make<MTriangleInterpolator>({{0, 0}, {1, 1}});
    triangle->setDuty(1);
    cases.emplace_back("triangle duty 1", triangle);
    auto zeroPeriod = IPtr<MTriangleInterpolator>::adopt(new MTriangleInterpolator);
    zeroPeriod->scaleTime(0);
    zeroPeriod->setPeriod(3);
    zeroPeriod->appendPoint({0, 0});
    zeroPeriod->appendPoint({1, 1});
    zeroPeriod->prepare();
    cases.emplace_back("triangle from zero period", zeroPeriod);
    auto negative = make<MParabolaInterpolator>({{0, 0}, {2, 4}});
    negative->setExponent(-3);
    cases.emplace_back("parabola negative exponent", negative);
    auto steep = make<MParabolaInterpolator>({{0, 0}, {1e-300, 4}});
    steep->setExponent(50);
    cases.emplace_back("parabola underflowing power", steep);

    for (const auto& [name, interpolator] : cases)
        for (const double x : {-2.0, -1.0, 0.0, 0.5, 1.0, 1.5, 2.0, 3.0})
            EXPECT_TRUE(std::isfinite(interpolator->getValue(x))) << name << " at " << x;
}

} // namespace
} // namespace interpolators_test
