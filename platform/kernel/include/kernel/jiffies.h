// The tick clock. In this stand-in it advances only when the host (simulator or test) says so.
#pragma once

#define HZ 250

extern "C" volatile unsigned long jiffies;
extern "C" unsigned long msecs_to_jiffies(unsigned int ms);
extern "C" unsigned int jiffies_to_msecs(unsigned long j);

#define time_after(a, b) ((long)((b) - (a)) < 0)
#define time_before(a, b) time_after(b, a)
