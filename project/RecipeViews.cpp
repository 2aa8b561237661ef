/*
 * Maps each registered recipe list to its recipe and a dirty mark, which MarkOthersDirty sets and
 * ClearDirty or Unregister removes.
 */
#include "project/RecipeViews.h"

void RecipeViews::Register(RecipeListAbs* list, std::uint16_t recipeIndex)
{
    // A list already registered keeps its first recipe index and its mark; only Unregister makes
    // room for another index.
    m_views.try_emplace(list, View{recipeIndex, false});
}

void RecipeViews::Unregister(RecipeListAbs* list)
{
    m_views.erase(list);
}

int RecipeViews::MarkOthersDirty(const RecipeListAbs* list, std::uint16_t recipeIndex)
{
    for (auto& [view, state] : m_views) {
        if (state.recipe == recipeIndex && view != list) {
            state.dirty = true;
        }
    }
    return 1;
}

bool RecipeViews::IsDirty(const RecipeListAbs* list) const
{
    // The cast only fits the map's key type; the lookup compares pointers.
    const auto found = m_views.find(const_cast<RecipeListAbs*>(list));
    return found != m_views.end() && found->second.dirty;
}

void RecipeViews::ClearDirty(const RecipeListAbs* list)
{
    const auto found = m_views.find(const_cast<RecipeListAbs*>(list));
    if (found != m_views.end()) {
        found->second.dirty = false;
    }
}

RecipeListAbs* RecipeViews::FindShown(std::uint16_t recipeIndex) const
{
    for (const auto& [view, state] : m_views) {
        // Dereferences the stored pointer, so a list must unregister before it is destroyed.
        if (state.recipe == recipeIndex && view->IsOnTopScreen()) {
            return view;
        }
    }
    return nullptr;
}
