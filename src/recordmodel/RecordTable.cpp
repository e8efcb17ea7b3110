// SQL texts that carry a record number.
#include "recordmodel/RecordTable.h"

#include "recordmodel/Numbers.h"

namespace recordmodel {

QString recordStatement(int32_t number) {
  return QStringLiteral("Select * from allpagestore where id =") + decimalText(number);
}

}  // namespace recordmodel
