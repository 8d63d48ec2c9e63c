// Box2D's profiling timer, compiled into our box2d library in place of Box2D's own
// b2_timer.cpp: it reads no clock, so Box2D's step profile (b2World::GetProfile) stays at
// zero. The engine times the step itself, and only while profiling (Physics2D::Step).
#include <box2d/b2_timer.h>

b2Timer::b2Timer() = default;

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }
