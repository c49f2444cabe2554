#include "studio/studio/pdevicetree.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "studio/devices/pdevicenode.h"

CM_REGISTER_CLASS(PDeviceTree, 0)

PDeviceTree::PDeviceTree()
    : m_root(new PDeviceNode(kRootName, translateText(kRootName), nullptr)), m_name(kTreeName)
{
}

PDeviceTree::PDeviceTree(const PDeviceTree& other) : FTree(other), m_root(other.m_root), m_name(other.m_name)
{
    if (m_root)
        m_root->addReference();
}

PDeviceTree::~PDeviceTree()
{
    if (m_root)
        m_root->releaseReference();
}

FNode* PDeviceTree::getRoot() const
{
    return m_root;
}

bool PDeviceTree::addDevice(PDeviceNode* node)
{
    return m_root && m_root->addChild(node);
}

bool PDeviceTree::removeDevice(PDeviceNode* node)
{
    return m_root && m_root->removeChild(node);
}
