#pragma once

#include "platform/heap_pool.h"
