#pragma once
// A place in the keyset summary's tree, as the row chosen in each column from
// the left: keyset, layer, data group, control. An empty path is the root.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vnl::shell {

struct SummaryPath {
    static constexpr std::size_t kKeysetColumn = 0;
    static constexpr std::size_t kLayerColumn = 1;
    static constexpr std::size_t kGroupColumn = 2;
    static constexpr std::size_t kControlColumn = 3;
    static constexpr std::size_t kColumnCount = 4;

    std::vector<std::int64_t> rows;

    std::size_t depth() const { return rows.size(); }
    // The row chosen in `column`; row 0 for a column without a choice.
    std::int64_t rowIn(std::size_t column) const { return column < rows.size() ? rows[column] : 0; }
    SummaryPath child(std::int64_t row) const {
        SummaryPath path{rows};
        path.rows.push_back(row);
        return path;
    }
};

}  // namespace vnl::shell
