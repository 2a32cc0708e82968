// One way for every back-office page to make a change on the server: the
// call, its success toast, the queries it makes stale, and its refusals
// read as `reportRefusal` says (the page's query cache stays silent about
// them). An override the person accepts repeats the very input of the
// refused call with the flag set.
//
//   const post = useChange({
//     procedure: "accounting.journal.batchPost",
//     call: (input: { ids: string[]; allowBackdated?: boolean }) => server.accounting.journal.batchPost.mutate(input),
//     title: t("…postEntry"),                       // "Post Entry": the failure toast's title
//     success: (_answer, input) => (input.ids.length === 1 ? "Entry posted successfully" : "Entries posted successfully"),
//     stale: [["accounting.journal.list"]],
//     overrideLabel: t("…postAnyway"),
//   });
//   post.run({ ids });   // or: await post.runAsync({ ids }) where the page needs the answer
import { useMutation, useQueryClient, type QueryKey } from "@tanstack/react-query";
import { toast } from "../../notify/toast-store";
import { reportRefusal, type OverrideFlag, type RefusalOptions } from "./refusals";

export interface ChangeOptions<Input, Answer> extends Omit<RefusalOptions, "retry"> {
  /** The procedure's name: the mutation's key, for the cache's own follow-ups. */
  procedure?: string;
  call: (input: Input) => Promise<Answer>;
  /** The failure toast's title: the action's name. */
  title: string;
  success?: string | ((answer: Answer, input: Input) => string | null);
  /** Queries made stale by a success. */
  stale?: readonly QueryKey[];
  onSuccess?: (answer: Answer, input: Input) => void;
  /** Said after the refusal is shown (a batch keeps its selection, a form its fields). */
  onRefused?: (error: unknown, input: Input) => void;
  /** Whether the person may repeat an override refusal with its flag (default: yes). */
  mayOverride?: boolean;
}

export interface Change<Input, Answer> {
  run(input: Input): void;
  /** Settles with the answer, or with undefined after a refusal was shown. */
  runAsync(input: Input): Promise<Answer | undefined>;
  pending: boolean;
}

export function useChange<Input, Answer>(options: ChangeOptions<Input, Answer>): Change<Input, Answer> {
  const queries = useQueryClient();
  const mutation = useMutation<Answer, unknown, Input>({
    mutationKey: options.procedure ? [options.procedure] : undefined,
    mutationFn: options.call,
    meta: { ownsErrors: true },
  });
  const runAsync = async (input: Input): Promise<Answer | undefined> => {
    let answer: Answer;
    try {
      answer = await mutation.mutateAsync(input);
    } catch (error) {
      const retry = options.mayOverride === false ? undefined : (flag: OverrideFlag) => void runAsync({ ...input, [flag]: true } as Input);
      reportRefusal(options.title, error, { ...options, retry });
      options.onRefused?.(error, input);
      return undefined;
    }
    const said = typeof options.success === "function" ? options.success(answer, input) : options.success;
    if (said) toast.success(said);
    options.onSuccess?.(answer, input);
    await Promise.all((options.stale ?? []).map((queryKey) => queries.invalidateQueries({ queryKey })));
    return answer;
  };
  return { run: (input) => void runAsync(input), runAsync, pending: mutation.isPending };
}
