#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmarray.h"
#include "studio/ports/paliasport.h"
#include "studio/ports/pportdescriptor.h"
#include "studio/ports/pportdescriptorlist.h"
#include "studio/ports/pportsetup.h"
#include "studio/ports/tests/registryfixtures.h"

// The program's registry as each test finds it: no aliases, mappings, port settings or descriptors,
// nothing posted, and the settings folder a fresh temporary one.
class PortSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/portsetup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        ASSERT_EQ(setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1), 0);
        reset();
    }
    void TearDown() override
    {
        reset();
        (void)std::system(("rm -rf '" + m_folder + "'").c_str());
    }

    void reset()
    {
        PPortRegistry& r = registry();
        for (int32_t i = r.getAliasCount() - 1; i >= 0; --i) {
            PAliasPort* alias = r.getAliasAt(i);
            (void)alias->disconnectAll();
            (void)r.removeAliasIfUnused(alias);
        }
        r.getMappings().removeAll();
        r.getPortSettings().removeAll();
        setup().clearDescriptors();
        dispatch();
    }

    static PPortRegistry& registry() { return *PPortRegistry::instance(); }
    static PPortSetup& setup() { return *PPortSetup::instance(); }
    static void dispatch() { FMessenger::instance()->dispatchPosted(); }

    // Gives the open project a descriptor of the ID (the caller sets more through the pointer).
    static PPortDescriptor* addDescriptor(const char* id, const char* type = "midi")
    {
        auto* descriptor = new PPortDescriptor;
        descriptor->setID(id);
        descriptor->setType(type);
        auto* attributes = new FAttributes;
        (void)attributes->addObjectToSubList(PPortSetup::kDescriptorsList, descriptor);
        descriptor->releaseReference();
        // The list is replaced as a project's reading replaces it; keep the earlier descriptors.
        if (PPortDescriptorList* old = setup().getDescriptors())
            for (int32_t i = 0; i < old->count(); ++i)
                (void)attributes->addObjectToSubList(PPortSetup::kDescriptorsList, old->at(i));
        setup().readDescriptors(*attributes);
        attributes->releaseReference();
        return setup().getDescriptors()->findByID(id);
    }

    std::string m_folder;
};
