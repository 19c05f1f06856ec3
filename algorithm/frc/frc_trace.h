// Traces of the frame-rate-conversion control: a trace prints only while the host's debug
// selector frc_dbg_en equals its code, so one number picks exactly one group of lines.
#pragma once
#include <kernel/printk.h>

#include <cvx_media/frc.h>

#define FRC_TRACE_ON(code) (frc_dbg_en == static_cast<unsigned int>(code))

#define FRC_TRACE(code, fmt, ...)                               \
  do {                                                          \
    if (FRC_TRACE_ON(code)) printk(KERN_INFO fmt, ##__VA_ARGS__); \
  } while (0)
