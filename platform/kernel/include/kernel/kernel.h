// Everything a module may call of the kernel.
#pragma once
#include <kernel/types.h>
#include <kernel/errno.h>
#include <kernel/printk.h>
#include <kernel/string.h>
#include <kernel/kstrtox.h>
#include <kernel/slab.h>
#include <kernel/minmax.h>
#include <kernel/module.h>
#include <kernel/jiffies.h>
#include <kernel/workqueue.h>
#include <kernel/mutex.h>
#include <kernel/completion.h>
