#pragma once

namespace tovaka::easing {

// The standard curves the effects name. "Ease-out" is the sine form.
double easeOut(double t);
double easeOutQuad(double t);
double easeOutCubic(double t);
double easeInOutCubic(double t);
double easeOutBack(double t);
double elasticOut(double t);

}  // namespace tovaka::easing
