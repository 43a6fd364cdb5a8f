#pragma once

namespace gritwheel {

// How the listing commands write their rows (--format).
enum class ListFormat { Table, Tsv, Json };

} // namespace gritwheel
