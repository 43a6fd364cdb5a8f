/*
 * Keeps the lock's interface on Windows while opening and locking nothing.
 */
#include "FileLock.h"

namespace gritwheel {

FileLock::FileLock(const std::string&, bool) {}

FileLock::~FileLock() = default;

} // namespace gritwheel
