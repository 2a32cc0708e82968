/*
 * Pins down how kitchen tickets are read from JSON, in both the object and the array form. Each
 * case pairs an input with the text expected back, which is either the record written out with its
 * absent optional fields as null, or the exact error message. A change of wording in the shared
 * readers therefore fails here as well.
 */
#include <gtest/gtest.h>

#include "printing/records/kitchen_ticket.h"
#include "record_dump.h"

namespace tivra::printing {
namespace {

using testing::Case;
using testing::check;
using testing::read_outcome;

TEST(KitchenTicket, ObjectForm) {
  // The good cases show that an empty `orderType` stays "" and does not become null, and that one
  // `dealGroups` list may mix object and array elements. Null is refused for `cancelled`, which
  // has a default but is not optional. With two fields missing, `firedAt` is named ahead of
  // `items`, following declared order, and a wrong `orderReference` is reported before any missing
  // field.
  check(
      kitchen_ticket_from_json,
      {
          {R"({"orderReference":"T4","firedAt":"09:30","items":[]})",
           R"({"cancelled":false,"orderReference":"T4","orderType":null,"firedAt":"09:30","note":null,"items":[]})"},
          {R"({"cancelled":true,"orderReference":"T4","orderType":"","firedAt":"09:30","note":null,"items":[{"name":"Soup","quantity":1}]})",
           R"({"cancelled":true,"orderReference":"T4","orderType":"","firedAt":"09:30","note":null,"items":[{"name":"Soup","quantity":1.0,"modifiers":null,"note":null,"category":null,"dealGroups":null}]})"},
          {R"({"orderReference":"T4","firedAt":"f","items":[{"name":"Menu","quantity":0.5,"modifiers":[],"note":"n","category":"c","dealGroups":[{"category":"Mains","lines":["Steak"]},["Sides",[]]]}]})",
           R"({"cancelled":false,"orderReference":"T4","orderType":null,"firedAt":"f","note":null,"items":[{"name":"Menu","quantity":0.5,"modifiers":[],"note":"n","category":"c","dealGroups":[{"category":"Mains","lines":["Steak"]},{"category":"Sides","lines":[]}]}]})"},
          {R"({"cancelled":null,"orderReference":"T4","firedAt":"f","items":[]})",
           "invalid type: null, expected a boolean"},
          {R"({"orderReference":"T4"})", "missing field `firedAt`"},
          {R"({"firedAt":"f","items":[]})", "missing field `orderReference`"},
          {R"({"orderReference":"T4","firedAt":"f"})", "missing field `items`"},
          {R"({"orderReference":4})", "invalid type: integer `4`, expected a string"},
          {R"({"orderReference":"T4","firedAt":"f","items":[{"name":"Soup","quantity":"2"}]})",
           "invalid type: string \"2\", expected f64"},
          {R"({"orderReference":"T4","firedAt":"f","items":[{"name":"Soup"}]})", "missing field `quantity`"},
          {R"({"orderReference":"T4","firedAt":"f","items":["Soup"]})",
           "invalid type: string \"Soup\", expected struct KitchenTicketItem"},
          {R"({"orderReference":"T4","firedAt":"f","items":[{"name":"M","quantity":1,"dealGroups":[{"category":"c"}]}]})",
           "missing field `lines`"},
          {R"({"orderReference":"T4","firedAt":"f","items":[{"name":"M","quantity":1,"dealGroups":[{"lines":[]}]}]})",
           "missing field `category`"},
          {R"({"orderReference":"T4","firedAt":"f","items":[{"name":"M","quantity":1,"dealGroups":[3]}]})",
           "invalid type: integer `3`, expected struct KitchenDealGroup"},
          {R"({"orderReference":"T4","firedAt":"f","items":[{"name":"M","quantity":1,"dealGroups":[["c"]]}]})",
           "invalid length 1, expected struct KitchenDealGroup with 2 elements"},
      });
}

TEST(KitchenTicket, ArrayForms) {
  // Two elements suffice because the four optional fields after `quantity` may be left off. One
  // element fails at index 1, and seven exceed the six fields, which brings the other length text.
  check(kitchen_ticket_item_from_array,
        {
            {R"(["Soup",2])",
             R"({"name":"Soup","quantity":2.0,"modifiers":null,"note":null,"category":null,"dealGroups":null})"},
            {R"(["Soup",1.5,null,"t1","t2",null])",
             R"({"name":"Soup","quantity":1.5,"modifiers":null,"note":"t1","category":"t2","dealGroups":null})"},
            {R"(["Soup","2"])", "invalid type: string \"2\", expected f64"},
            {R"(["Soup"])", "invalid length 1, expected struct KitchenTicketItem with 6 elements"},
            {R"(["Soup",1,null,null,null,null,null])", "invalid length 7, expected fewer elements in array"},
        });
  // The empty array reports length 1, not 0: `cancelled` at index 0 may be left off, so
  // `orderReference` at index 1 is the first position found lacking. Five elements stop short of
  // `items` at index 5.
  check(kitchen_ticket_from_array,
        {
            {R"([false,"T4",null,"f",null,[]])",
             R"({"cancelled":false,"orderReference":"T4","orderType":null,"firedAt":"f","note":null,"items":[]})"},
            {R"([false,"T4",null,"f",null])", "invalid length 5, expected struct KitchenTicketPayload with 6 elements"},
            {"[]", "invalid length 1, expected struct KitchenTicketPayload with 6 elements"},
        });
}

}  // namespace
}  // namespace tivra::printing
