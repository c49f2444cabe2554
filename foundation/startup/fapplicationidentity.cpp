#include "foundation/startup/fapplicationidentity.h"

namespace {

std::string& company()
{
    static std::string s_company = "Orvantide";
    return s_company;
}

std::string& product()
{
    static std::string s_product = "Kordin Solvenary 4";
    return s_product;
}

} // namespace

const std::string& FApplicationIdentity::companyName()
{
    return company();
}

const std::string& FApplicationIdentity::productName()
{
    return product();
}

void FApplicationIdentity::setCompanyName(const std::string& name)
{
    company() = name;
}

void FApplicationIdentity::setProductName(const std::string& name)
{
    product() = name;
}

std::string FApplicationIdentity::settingsKey()
{
    return "Software\\" + company() + "\\" + product();
}
