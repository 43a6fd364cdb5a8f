#include "NewFile.h"

namespace gritwheel {

NewFile::~NewFile() {
    if (!committed_) {
        Discard();
    }
}

} // namespace gritwheel
