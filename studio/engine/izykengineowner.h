#pragma once

class ZykOpBus;

// What the engine asks of the mixer that owns its driver buses. The mixer stands above the engine,
// so the engine knows it only through this interface, which the main mixer fills while it lives.
// User-interface thread.
class IZykEngineOwner {
public:
    virtual ~IZykEngineOwner() = default;
    // A driver bus's routing changed: the owner's document is changed.
    virtual void markRoutingChanged() = 0;
    // Suspends and resumes the engine so that every operator prepares again.
    virtual void refreshEngine() = 0;
    // The mixer's list of effect side-chain buses, which routing offers as destinations.
    virtual void registerBus(ZykOpBus* bus) { (void)bus; }
    virtual void unregisterBus(ZykOpBus* bus) { (void)bus; }

    // The owner, or null.
    static IZykEngineOwner* get();
    static void set(IZykEngineOwner* owner);
};
