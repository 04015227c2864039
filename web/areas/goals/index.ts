// Goals and dreams: the ambition record, its stages and its queries. The goals screen is loaded by the
// route table straight from its own module.

export {
  Stage,
  ambitionsQueries,
  type Ambition,
} from "./api";
