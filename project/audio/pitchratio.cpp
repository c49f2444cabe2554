#include "project/audio/pitchratio.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr double kSemitoneUp = 1.0594630943592953;
constexpr double kSemitoneDown = 0.9438743126816935;
constexpr double kCentUp = 1.0005777895065548;
constexpr double kCentDown = 0.9994225441413808;
// Not symmetric: stored transpositions were rounded with these.
constexpr double kSemitoneUpper = 1.0297315471796478;
constexpr double kSemitoneLower = 0.971937156340846764;
constexpr double kCentUpper = 1.0002888947532775;
constexpr double kCentLower = 0.9997112720706904;

double repeatedProduct(int32_t count, double up, double down)
{
    const double step = count > 0 ? up : down;
    int64_t n = std::llabs(static_cast<int64_t>(count));
    double factor = 1.0;
    // Once the product has run out of range, or is too small to change, the rest of a huge count
    // changes nothing.
    while (n-- > 0 && std::isfinite(factor)) {
        const double next = factor * step;
        if (next == factor)
            break;
        factor = next;
    }
    return factor;
}

// Removes whole semitones; answers how many.
int32_t takeSemitones(double& factor)
{
    int32_t count = 0;
    while (factor > kSemitoneUpper) {
        factor *= kSemitoneDown;
        ++count;
    }
    while (factor < kSemitoneLower) {
        factor *= kSemitoneUp;
        --count;
    }
    return count;
}

} // namespace

bool isValidPitchFactor(double factor)
{
    // Below the smallest normal number a step of the loops may leave the value unchanged.
    return std::isfinite(factor) && factor >= std::numeric_limits<double>::min();
}

double validPitchFactor(double factor)
{
    return isValidPitchFactor(factor) ? factor : 1.0;
}

double semitoneFactor(int32_t semitones)
{
    return repeatedProduct(semitones, kSemitoneUp, kSemitoneDown);
}

double centFactor(int32_t cents)
{
    return repeatedProduct(cents, kCentUp, kCentDown);
}

double pitchFactor(int32_t semitones, int32_t cents)
{
    return centFactor(cents) * semitoneFactor(semitones);
}

int32_t factorToSemitones(double factor)
{
    double rest = validPitchFactor(factor);
    return takeSemitones(rest);
}

int32_t factorToCents(double factor)
{
    double rest = validPitchFactor(factor);
    (void)takeSemitones(rest);
    int32_t count = 0;
    while (rest > kCentUpper) {
        rest *= kCentDown;
        ++count;
    }
    while (rest < kCentLower) {
        rest *= kCentUp;
        --count;
    }
    return count;
}
