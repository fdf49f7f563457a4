#pragma once

#include <QtGlobal>

#include <bit>
#include <vector>

namespace platform {

// A set of row ids as one bit per row: built once per search, then asked once per item, so both
// must be cheaper than hashing.
class RowSet {
public:
    void insert(qint64 row)
    {
        if (row <= 0)
            return;
        const size_t word = size_t(row) / 64;
        if (word >= bits_.size())
            bits_.resize(word + 1);
        bits_[word] |= quint64(1) << (row % 64);
    }
    RowSet& operator|=(const RowSet& other)
    {
        if (other.bits_.size() > bits_.size())
            bits_.resize(other.bits_.size());
        for (size_t word = 0; word < other.bits_.size(); ++word)
            bits_[word] |= other.bits_[word];
        return *this;
    }
    bool contains(qint64 row) const
    {
        const size_t word = size_t(row) / 64;
        return row > 0 && word < bits_.size() && (bits_[word] >> (row % 64)) & 1;
    }
    // Calls visit(row) for each row, in ascending order.
    template <class Visit>
    void forEach(Visit visit) const
    {
        for (size_t word = 0; word < bits_.size(); ++word)
            for (quint64 bits = bits_[word]; bits != 0; bits &= bits - 1)
                visit(qint64(word * 64 + size_t(std::countr_zero(bits))));
    }

private:
    std::vector<quint64> bits_;
};

} // namespace platform
