#include "utility/DeferredCallList.h"

DeferredCallList& DeferredCallList::Instance()
{
    static DeferredCallList list;
    return list;
}

void DeferredCallList::Add(Call call)
{
    m_calls.push_back(std::move(call));
}

void DeferredCallList::RunAll()
{
    while (!m_calls.empty()) {
        // A copy: the call may add to the list while it runs.
        Call call = m_calls.front();
        if (call) {
            call();
        }
        m_calls.pop_front();
    }
}
