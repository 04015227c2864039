// Goals and dreams: the ambition record, its cache key and writes. The goals screen is loaded by the
// route table straight from its own module.

export {
  AmbitionFailure,
  Stage,
  ambitionKeys,
  ambitionMutations,
  ambitionsQueries,
  useCreateAmbition,
  useDeleteAmbition,
  useUpdateAmbition,
  type Ambition,
  type AmbitionFields,
} from "./api";
