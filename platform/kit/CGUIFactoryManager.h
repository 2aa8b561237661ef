#pragma once
// The kit's factory of streamed objects. The runtime builds every object itself, so the factory
// holds nothing; it exists because the runtime creates and deletes its instance around the GUI.

class CGUIFactoryManager {
public:
    // Creates the instance when there is none; returns it.
    static CGUIFactoryManager& CreateInstance();
    static void DeleteInstance();
    static CGUIFactoryManager* GetInstance();
    static bool HasInstance() { return GetInstance() != nullptr; }

private:
    CGUIFactoryManager() = default;
};
