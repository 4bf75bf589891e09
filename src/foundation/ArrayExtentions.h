#pragma once
#include <vector>

namespace curbside {

class ArrayExtentions {
public:
    ArrayExtentions() = delete;

    // A new array holding the old elements in order and item last. The input is never modified; a missing
    // array gives a one-element array.
    template <class T>
    static std::vector<T> Add(const std::vector<T>* array, const T& item) {
        std::vector<T> result;
        result.reserve((array ? array->size() : 0) + 1);
        if (array)
            result.insert(result.end(), array->begin(), array->end());
        result.push_back(item);
        return result;
    }

    template <class T>
    static std::vector<T> Add(const std::vector<T>& array, const T& item) {
        return Add(&array, item);
    }
};

}  // namespace curbside
